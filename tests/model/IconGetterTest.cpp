// The icons of items. This program runs without a GUI application, so the
// desktop's icon theme can't be asked and the program's own folder and
// document pictures stand in; the theme itself is tested with the icon
// provider (tests/platform/IconProviderTest.cpp).
#include "framework/core/Exceptions.h"
#include "model/BundlePictures.h"
#include "model/GraphicModule.h"
#include "model/IconGetter.h"
#include "model/Veilnest.h"
#include "support/FileSystemTestSupport.h"
#include "platform/IconProvider.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kWhite = 0xFFFFFFu;

fw::FolderItemPtr itemAt(const QString& path) { return fw::FolderItem::FromPath(path); }

int brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }
bool opaque(const fw::PicturePtr& picture, int x, int y) { return brightness(picture->Mask()->Pixel(x, y)) < 60; }
bool clear(const fw::PicturePtr& picture, int x, int y) { return picture->Mask()->Pixel(x, y) == kWhite; }

// Counts the mask's opaque and clear pixels.
std::pair<int, int> coverage(const fw::PicturePtr& picture) {
    int solid = 0;
    int empty = 0;
    for (int y = 0; y < picture->Height(); ++y) {
        for (int x = 0; x < picture->Width(); ++x) {
            if (opaque(picture, x, y)) ++solid;
            if (clear(picture, x, y)) ++empty;
        }
    }
    return {solid, empty};
}

// A 128-pixel picture of one colour, its mask clear but for a square in the top left corner.
fw::PicturePtr squareIcon(QRgb colour, int size = 128) {
    fw::PicturePtr picture = fw::Picture::Create(size, size);
    picture->Image().fill(colour);
    fw::PictureGraphics mask = picture->Mask()->Graphics();
    mask.SetForeColor(kWhite);
    mask.FillRect(0, 0, size, size);
    mask.SetForeColor(0x000000u);
    mask.FillRect(0, 0, size / 4, size / 4);
    return picture;
}

// Every path below `folder`, for telling whether anything was made there.
QStringList everythingIn(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found.append(it.next());
    found.sort();
    return found;
}

class IconGetterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Veilnest::Attempts = 0;
        ASSERT_TRUE(QDir().mkdir(Path("Box")));
        ASSERT_TRUE(fstest::WriteFile(Path("notes.txt"), "plain words\n"));
    }
    QString Path(const QString& name) const { return dir.FilePath(name); }

    testsupport::ScratchFolder dir;
};

}  // namespace

TEST_F(IconGetterTest, WithoutGuiApplicationTheProgramsOwnPicturesStandIn) {
    ASSERT_FALSE(plat::IconProvider::ThemeUsable());
    const fw::PicturePtr folder = IconGetter().ThumbNail(itemAt(Path("Box")), true);
    const fw::PicturePtr standIn = fw::Picture::Open(QStringLiteral(":/pictures/GenericFolderIcon.png"));
    const fw::PicturePtr standInMask = fw::Picture::Open(QStringLiteral(":/pictures/GenericFolderIconMask.png"));
    ASSERT_TRUE(standIn && standInMask);
    EXPECT_EQ(folder->Pixel(64, 80), standIn->Pixel(64, 80));
    EXPECT_EQ(folder->Mask()->Pixel(64, 80), standInMask->Pixel(64, 80));
    EXPECT_EQ(folder->Mask()->Pixel(1, 1), kWhite);

    const fw::PicturePtr file = IconGetter().ThumbNail(itemAt(Path("notes.txt")), true);
    const fw::PicturePtr document = fw::Picture::Open(QStringLiteral(":/pictures/GenericDocumentIcon.png"));
    ASSERT_TRUE(document);
    EXPECT_EQ(file->Pixel(64, 64), document->Pixel(64, 64));
}

TEST_F(IconGetterTest, SizesAndMasksComeFromTheOutlineAt128) {
    IconGetter getter;
    const fw::FolderItemPtr box = itemAt(Path("Box"));
    const fw::PicturePtr outline = getter.ThumbNail(box, true);
    const struct {
        std::function<fw::PicturePtr()> make;
        int size;
    } cases[] = {
        {[&] { return getter.SmallIcon(box, true); }, 16},  {[&] { return getter.SmallIcon(box, false); }, 16},
        {[&] { return getter.BigIcon(box, true); }, 32},    {[&] { return getter.HugeIcon(box, false); }, 64},
        {[&] { return getter.ThumbNail(box, false); }, 128}, {[&] { return getter.Icon(box, 48, true); }, 48},
        {[&] { return getter.FolderIcon(20, false); }, 20},
    };
    for (const auto& c : cases) {
        const fw::PicturePtr icon = c.make();
        ASSERT_TRUE(icon && icon->HasMask()) << c.size;
        EXPECT_EQ(icon->Width(), c.size);
        EXPECT_EQ(icon->Height(), c.size);
        // The mask is the 128-pixel one scaled down, whatever the size and look.
        const fw::PicturePtr expected = fw::Picture::Create(c.size, c.size);
        expected->Graphics().DrawPicture(outline->Mask(), 0, 0, c.size, c.size, 0, 0, 128, 128);
        EXPECT_EQ(icon->Mask()->Image(), expected->Image()) << c.size;
        const auto [solid, empty] = coverage(icon);
        EXPECT_GT(solid, c.size * c.size / 4) << c.size;
        EXPECT_GT(empty, 0) << c.size;
        // Opaque where the icon is drawn: an opaque pixel has the icon's colour, not the white ground.
        EXPECT_TRUE(opaque(icon, c.size / 2, c.size * 3 / 4)) << c.size;
        EXPECT_NE(icon->Pixel(c.size / 2, c.size * 3 / 4), kWhite) << c.size;
    }
    EXPECT_THROW(getter.Icon(nullptr, 32, true), fw::NilObjectException);
    EXPECT_THROW(getter.Icon(box, 0, true), fw::OutOfBoundsException);
}

TEST_F(IconGetterTest, NormalAndDisabledLooksDiffer) {
    IconGetter getter;
    for (const QString& name : {QStringLiteral("Box"), QStringLiteral("notes.txt")}) {
        const fw::PicturePtr normal = getter.ThumbNail(itemAt(Path(name)), true);
        const fw::PicturePtr disabled = getter.ThumbNail(itemAt(Path(name)), false);
        EXPECT_NE(normal->Image(), disabled->Image()) << name.toStdString();
        EXPECT_EQ(normal->Mask()->Image(), disabled->Mask()->Image()) << name.toStdString();
    }
    EXPECT_NE(getter.FolderIcon(128, true)->Image(), getter.FileIcon(128, true)->Image());
    EXPECT_NE(getter.FolderIcon(128, true)->Mask()->Image(), getter.FileIcon(128, true)->Mask()->Image());
}

TEST_F(IconGetterTest, ReachableItemTakesItsIconsWhenAssigned) {
    Veilnest record(itemAt(Path("notes.txt")));
    ASSERT_TRUE(record.FolderXImage && record.FolderXImageDimmed);
    EXPECT_EQ(record.FolderXImage->Width(), 128);
    EXPECT_EQ(record.FolderXImageMask, record.FolderXImage->Mask());
    EXPECT_NE(record.FolderXImage, Veilnest::SharedFileIcon);
    EXPECT_EQ(record.FolderXImageDimmed->Image(), IconGetter().ThumbNail(itemAt(Path("notes.txt")), false)->Image());

    // 128 hands out the stored pictures themselves; other sizes are made fresh.
    EXPECT_EQ(record.FolderIcon(128, true), record.FolderXImage);
    EXPECT_EQ(record.FolderIcon(128, false), record.FolderXImageDimmed);
    for (const int size : {16, 32, 48, 64}) {
        const fw::PicturePtr icon = record.FolderIcon(size, true);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->Width(), size);
        EXPECT_EQ(icon->Height(), size);
        EXPECT_EQ(icon->Image(), IconGetter().Icon(itemAt(Path("notes.txt")), size, true)->Image()) << size;
    }
}

TEST_F(IconGetterTest, UnreachableItemKeepsItsIconAndDimsIt) {
    Veilnest record(itemAt(Path("notes.txt")));
    const fw::PicturePtr icon = record.FolderXImage;
    const fw::PicturePtr dimmed = record.FolderXImageDimmed;
    ASSERT_TRUE(QFile::remove(Path("notes.txt")));
    record.SetFolderIcon();

    EXPECT_EQ(record.FolderXImage, icon);
    EXPECT_EQ(record.FolderXImageMask, icon->Mask());
    ASSERT_TRUE(record.FolderXImageDimmed);
    EXPECT_NE(record.FolderXImageDimmed, dimmed);
    // The white wash: every pixel lighter (or as white) than the icon's, the shape the same.
    EXPECT_GT(brightness(record.FolderXImageDimmed->Pixel(64, 64)), brightness(icon->Pixel(64, 64)));
    EXPECT_EQ(record.FolderXImageDimmed->Mask()->Image(), icon->Mask()->Image());

    // Other sizes are the stored icon scaled, at the top left corner.
    const fw::PicturePtr small = record.FolderIcon(48, true);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->Width(), 48);
    EXPECT_EQ(small->Height(), 48);
    EXPECT_TRUE(opaque(small, 24, 24));
    EXPECT_EQ(record.FolderIcon(32, false)->Width(), 32);
}

TEST_F(IconGetterTest, ItemsWithoutIconShareTheGenericOnes) {
    const struct {
        const char* kind;
        bool folder;
    } cases[] = {
        {"Folder", true}, {"FOLDER", true}, {"", false}, {"Ordner", false}, {"plain text document", false},
    };
    for (const auto& c : cases) {
        Veilnest first;
        Veilnest second;
        for (Veilnest* record : {&first, &second}) {
            record->FolderKind = QString::fromLatin1(c.kind);
            record->FolderXImage = nullptr;
            record->SetFolderIcon();
        }
        const fw::PicturePtr shared = c.folder ? Veilnest::SharedFolderIcon : Veilnest::SharedFileIcon;
        ASSERT_TRUE(shared) << c.kind;
        EXPECT_EQ(first.FolderXImage, shared) << c.kind;
        EXPECT_EQ(second.FolderXImage, shared) << c.kind;
        EXPECT_EQ(first.FolderXImageMask, shared->Mask()) << c.kind;
        // And one wash of it, with one mask: a list of ten thousand items out
        // of reach holds no picture per item.
        ASSERT_TRUE(first.FolderXImageDimmed && second.FolderXImageDimmed);
        EXPECT_EQ(first.FolderXImageDimmed, second.FolderXImageDimmed) << c.kind;
        EXPECT_EQ(first.FolderXImageDimmed->Mask(), second.FolderXImageDimmed->Mask()) << c.kind;
    }
    EXPECT_NE(Veilnest::SharedFolderIcon->Image(), Veilnest::SharedFileIcon->Image());

    // A change to the generic icon shows in the next wash; a record made
    // before keeps the one it was given.
    Veilnest first;
    const QRgb washed = first.FolderXImageDimmed->Pixel(64, 64);
    const QRgb generic = Veilnest::SharedFileIcon->Pixel(64, 64);
    Veilnest::SharedFileIcon->SetPixel(64, 64, 0x000000u);
    EXPECT_LT(brightness(Veilnest().FolderXImageDimmed->Pixel(64, 64)), brightness(washed));
    EXPECT_EQ(first.FolderXImageDimmed->Pixel(64, 64), washed);
    Veilnest::SharedFileIcon->SetPixel(64, 64, generic);
    EXPECT_EQ(Veilnest().FolderXImageDimmed->Pixel(64, 64), washed);

    // A record made from no item at all has the generic file icon.
    Veilnest empty;
    EXPECT_EQ(empty.FolderXImage, Veilnest::SharedFileIcon);
}

TEST_F(IconGetterTest, GenericIconsMakeNothingOnDisk) {
    testsupport::ScratchFolder temporary;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.Path()));
    const QStringList homeBefore = everythingIn(testsupport::HomePath());
    Veilnest::SharedFolderIcon = nullptr;
    Veilnest::SharedFileIcon = nullptr;

    Veilnest folder;
    folder.FolderKind = QStringLiteral("Folder");
    folder.FolderXImage = nullptr;
    folder.SetFolderIcon();
    Veilnest file;
    IconGetter().FolderIcon(32, false);
    IconGetter().FileIcon(16, true);
    // The generic icons are drawn when first shown.
    folder.FolderXImageDimmed->Image();
    file.FolderXImageDimmed->Image();

    qputenv("TMPDIR", oldTemp);
    EXPECT_TRUE(Veilnest::SharedFolderIcon && Veilnest::SharedFileIcon);
    EXPECT_TRUE(everythingIn(temporary.Path()).isEmpty());
    EXPECT_EQ(everythingIn(testsupport::HomePath()), homeBefore);
}

// The launch makes a record without an item for the window's empty current
// item and one for every stored item before its stored pictures go in: none
// of them may draw the generic icon from the theme before it is shown.
TEST_F(IconGetterTest, GenericIconsAreDrawnWhenFirstShown) {
    for (const bool folder : {false, true}) {
        Veilnest::SharedFolderIcon = nullptr;
        Veilnest::SharedFileIcon = nullptr;
        Veilnest record;
        record.FolderKind = folder ? QStringLiteral("Folder") : QString();
        record.FolderXImage = nullptr;
        record.SetFolderIcon();
        Veilnest other;
        other.FolderKind = record.FolderKind;
        other.FolderXImage = nullptr;
        other.SetFolderIcon();

        ASSERT_TRUE(record.FolderXImage && record.FolderXImageMask && record.FolderXImageDimmed) << folder;
        EXPECT_TRUE(record.FolderXImage->IsDeferred()) << folder;
        EXPECT_TRUE(record.FolderXImageMask->IsDeferred()) << folder;
        EXPECT_TRUE(record.FolderXImageDimmed->IsDeferred()) << folder;
        EXPECT_EQ(record.FolderXImage->Width(), 128);
        EXPECT_EQ(record.FolderXImageDimmed->Height(), 128);

        // Shown, they are the theme's generic icon and its wash.
        const fw::PicturePtr drawn = folder ? IconGetter().FolderIcon(128, true) : IconGetter().FileIcon(128, true);
        EXPECT_EQ(record.FolderXImage->Image(), drawn->Image()) << folder;
        EXPECT_EQ(record.FolderXImageMask->Image(), drawn->Mask()->Image()) << folder;
        const fw::PicturePtr wash = GraphicModule::DimPicture(drawn);
        EXPECT_EQ(record.FolderXImageDimmed->Image(), wash->Image()) << folder;
        EXPECT_EQ(other.FolderXImageDimmed, record.FolderXImageDimmed) << folder;
    }
}

TEST_F(IconGetterTest, MissingIconCarriesTheBadge) {
    // The badge's disc sits in the lower right quarter; its centre is at (94, 93) of 128, the question mark above and right of (75, 100).
    for (const bool visible : {true, false}) {
        Veilnest record;
        record.FolderXImage = squareIcon(qRgb(0x20, 0x40, 0x80));
        record.FolderXImageMask = record.FolderXImage->Mask();
        record.FolderXImageDimmed = squareIcon(qRgb(0xC0, 0xC8, 0xD0));
        record.SetFolderVisible(visible);
        const fw::PicturePtr source = visible ? record.FolderXImage : record.FolderXImageDimmed;

        const fw::PicturePtr missing = record.MissingIcon();
        ASSERT_TRUE(missing);
        EXPECT_NE(missing, record.FolderXImage);
        EXPECT_EQ(missing->Width(), 128);
        EXPECT_EQ(missing->Pixel(10, 10), source->Pixel(10, 10)) << visible;
        EXPECT_TRUE(opaque(missing, 10, 10));
        EXPECT_TRUE(clear(missing, 64, 20)) << "outside icon and badge";
        // Where the icon was clear the badge now shows: orange, and opaque.
        EXPECT_TRUE(opaque(missing, 75, 100)) << visible;
        const QRgb badge = missing->Pixel(75, 100);
        EXPECT_GT(qRed(badge), 200);
        EXPECT_LT(qBlue(badge), 120);
        EXPECT_NE(record.MissingIcon(), missing) << "made anew at every call";
        EXPECT_EQ(record.FolderXImage->Mask()->Pixel(75, 100), kWhite) << "the stored icon is left alone";
    }
}

TEST_F(IconGetterTest, MissingIconOfASmallerIconPutsTheBadgeAtItsSize) {
    Veilnest record;
    record.FolderXImage = squareIcon(qRgb(0x20, 0x40, 0x80), 64);
    record.FolderXImageMask = record.FolderXImage->Mask();
    record.FolderXImageDimmed = squareIcon(qRgb(0xC0, 0xC8, 0xD0), 64);
    const fw::PicturePtr missing = record.MissingIcon();
    ASSERT_EQ(missing->Width(), 64);
    // Colour and mask of the badge meet: opaque where it is drawn, clear beside it.
    EXPECT_TRUE(opaque(missing, 37, 50));
    EXPECT_GT(qRed(missing->Pixel(37, 50)), 200);
    EXPECT_TRUE(clear(missing, 40, 10));
}

TEST_F(IconGetterTest, MissingIconNeedsAnIcon) {
    Veilnest record;
    record.FolderXImage = nullptr;
    EXPECT_THROW(record.MissingIcon(), fw::NilObjectException);
}
