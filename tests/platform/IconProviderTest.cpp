// The icon provider inside a GUI application, where the desktop's icon theme
// answers. (Without one the stand-in pictures are used: the item icon tests
// run that way.)
#include "support/FileSystemTestSupport.h"
#include "platform/IconProvider.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QIcon>

#include <gtest/gtest.h>

namespace {

using Look = plat::IconProvider::Look;

QImage filled(QRgb colour) {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 8; y < 56; ++y) {
        for (int x = 8; x < 56; ++x) image.setPixel(x, y, colour);
    }
    return image;
}

// Counts only pixels with alpha above 200, so the soft edges of a theme icon don't count; a clear
// icon gives 0.
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 200 ? 1 : 0;
    }
    return count;
}

// Keeps only the alpha channel, so two images compare equal when their shapes match even though
// their colours differ.
QImage alphaOf(const QImage& image) { return image.convertToFormat(QImage::Format_Alpha8); }

class IconProviderTest : public ::testing::Test {
protected:
    // A folder, a file whose ".txt" ending tells its type, and a file with no ending, whose type
    // has to come from its contents.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkdir(dir.FilePath("Box")));
        ASSERT_TRUE(fstest::WriteFile(dir.FilePath("notes.txt"), "plain words\n"));
        ASSERT_TRUE(fstest::WriteFile(dir.FilePath("words"), "words without a name that says so\n"));
    }
    // Skips the test where no icon theme with a folder icon is installed.
    bool ThemeInstalled() {
        // Called only so the provider chooses its theme before QIcon is asked; the image is thrown
        // away.
        plat::IconProvider().GenericFolderIcon(16, Look::Normal);  // lets the provider choose its theme
        return QIcon::hasThemeIcon(QStringLiteral("folder"));
    }

    testsupport::ScratchFolder dir;
    plat::IconProvider provider{{filled(qRgb(200, 150, 0)), filled(qRgb(0, 100, 200))}};
};

}  // namespace

TEST_F(IconProviderTest, IconNamesFollowTheMimeType) {
    const struct {
        const char* name;
        const char* first;
    } cases[] = {
        {"Box", "folder"},
        {"notes.txt", "text-plain"},
        {"words", "text-plain"},          // no telling name: the contents decide
        {"gone.png", "image-png"},        // nothing there: the name decides
        {"gone", "application-octet-stream"},
    };
    for (const auto& c : cases) {
        // The names come most specific first; every name but a folder's also carries
        // "text-x-generic", even an image's.
        const QStringList names = plat::IconProvider::IconNamesFor(dir.FilePath(QString::fromLatin1(c.name)));
        ASSERT_FALSE(names.isEmpty()) << c.name;
        EXPECT_EQ(names.front(), QString::fromLatin1(c.first)) << c.name;
        if (names.front() != QStringLiteral("folder")) {
            EXPECT_TRUE(names.contains(QStringLiteral("text-x-generic"))) << c.name;
        }
    }
    // A folder's list is that single name, with no generic one after it.
    EXPECT_EQ(plat::IconProvider::IconNamesFor(dir.FilePath("Box")), QStringList{QStringLiteral("folder")});
    EXPECT_TRUE(plat::IconProvider::IconNamesFor(dir.FilePath("gone.png")).contains(QStringLiteral("image-x-generic")));
}

TEST_F(IconProviderTest, ThemeIconsAtEverySize) {
    // Must hold in this GUI application whether or not a theme is installed; only the pictures
    // below need one.
    ASSERT_TRUE(plat::IconProvider::ThemeUsable());
    if (!ThemeInstalled()) GTEST_SKIP() << "no icon theme with a folder icon is installed";
    for (const int size : {16, 32, 48, 100, 128}) {
        const QImage folder = provider.GenericFolderIcon(size, Look::Normal);
        const QImage file = provider.GenericFileIcon(size, Look::Normal);
        for (const QImage& icon : {folder, file}) {
            EXPECT_EQ(icon.size(), QSize(size, size));
            EXPECT_TRUE(icon.hasAlphaChannel());
            // Between a fifth of the area and all of it: at 16 pixels, more than 51 of 256 pixels
            // opaque but fewer than 256, so neither a clear icon nor a solid square passes.
            EXPECT_GT(opaquePixels(icon), size * size / 5) << size;
            EXPECT_LT(opaquePixels(icon), size * size) << size;
        }
        EXPECT_NE(folder, file) << size;
        // The theme's own icons, not the stand-ins.
        EXPECT_NE(folder.pixel(size / 2, size * 3 / 4), qRgb(200, 150, 0)) << size;
    }
    // A folder item gets the very same image as the generic folder icon at that size and look.
    EXPECT_EQ(provider.ItemIcon(dir.FilePath("Box"), 32, Look::Normal), provider.GenericFolderIcon(32, Look::Normal));
    EXPECT_NE(provider.ItemIcon(dir.FilePath("notes.txt"), 32, Look::Normal),
              provider.ItemIcon(dir.FilePath("gone.png"), 32, Look::Normal));
}

TEST_F(IconProviderTest, DisabledLookKeepsTheShape) {
    if (!ThemeInstalled()) GTEST_SKIP() << "no icon theme with a folder icon is installed";
    const QImage normal = provider.ItemIcon(dir.FilePath("Box"), 64, Look::Normal);
    const QImage disabled = provider.ItemIcon(dir.FilePath("Box"), 64, Look::Disabled);
    EXPECT_NE(normal, disabled);
    // Same alpha, different pixels: the disabled look changes colour only, never the outline.
    EXPECT_EQ(alphaOf(normal), alphaOf(disabled));
    // Greyed: no colour left in the disabled look.
    const QRgb centre = disabled.pixel(32, 40);
    // Red equal to blue marks a grey pixel; the normal look must have colour at the same point, or
    // this check would prove nothing.
    EXPECT_EQ(qRed(centre), qBlue(centre));
    EXPECT_NE(qRed(normal.pixel(32, 40)), qBlue(normal.pixel(32, 40)));
}

TEST_F(IconProviderTest, StandInsWhereTheThemeHasNoIcon) {
    // The global theme settings are kept here and restored before any assertion, so a failing
    // ASSERT can't leave later tests with no theme.
    const QString theme = QIcon::themeName();
    const QString fallbackTheme = QIcon::fallbackThemeName();
    const QStringList paths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({dir.Path()});
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QIcon::setFallbackThemeName(QStringLiteral("no-such-theme"));

    const QImage folder = provider.ItemIcon(dir.FilePath("Box"), 32, Look::Normal);
    const QImage file = provider.ItemIcon(dir.FilePath("notes.txt"), 128, Look::Normal);
    const QImage greyed = provider.GenericFileIcon(128, Look::Disabled);
    const QImage none = plat::IconProvider().GenericFolderIcon(20, Look::Normal);

    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);
    QIcon::setFallbackThemeName(fallbackTheme);

    ASSERT_EQ(folder.size(), QSize(32, 32));
    EXPECT_EQ(folder.pixel(16, 16), qRgb(200, 150, 0));
    EXPECT_EQ(qAlpha(folder.pixel(1, 1)), 0);
    ASSERT_EQ(file.size(), QSize(128, 128));
    // At 128 pixels the square covers about 16 to 111, so (64,64) is inside it.
    EXPECT_EQ(file.pixel(64, 64), qRgb(0, 100, 200));
    EXPECT_NE(greyed.pixel(64, 64), qRgb(0, 100, 200));
    EXPECT_EQ(alphaOf(greyed), alphaOf(file));
    ASSERT_EQ(none.size(), QSize(20, 20));
    EXPECT_EQ(opaquePixels(none), 0) << "no stand-in: a clear icon";
}

TEST_F(IconProviderTest, GenericIconsTouchNoFiles) {
    testsupport::ScratchFolder temporary;
    // TMPDIR points at an empty scratch folder while the generic icons are drawn in both looks; if
    // the folder is still empty afterwards, drawing them wrote no file there.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.Path()));
    for (const Look look : {Look::Normal, Look::Disabled}) {
        provider.GenericFolderIcon(128, look);
        provider.GenericFileIcon(32, look);
    }
    qputenv("TMPDIR", oldTemp);
    EXPECT_TRUE(QDir(temporary.Path()).isEmpty());
}

TEST_F(IconProviderTest, NoIconBelowOnePixel) {
    // A size of zero or below gives a null image rather than an icon.
    EXPECT_TRUE(provider.GenericFolderIcon(0, Look::Normal).isNull());
    EXPECT_TRUE(provider.ItemIcon(dir.FilePath("Box"), -4, Look::Normal).isNull());
}
