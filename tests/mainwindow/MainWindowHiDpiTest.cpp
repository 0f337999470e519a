// The main window on screens of a device pixel ratio of 2 (this program runs
// with QT_SCALE_FACTOR=2): the layout is the one of ratio 1, and what the
// window draws from pictures has the screen's pixels, not pictures of ratio 1
// enlarged. The references are made apart from the program's drawing code:
// the generator's double art, read as plain images, and the icon theme's icon
// at twice the size.
#include "support/ControlsTestSupport.h"
#include "support/MainWindowFixture.h"

#include "platform/IconProvider.h"

#include <QIcon>
#include <QImage>

namespace {

QRect BoundsOf(const fw::Control& c) { return QRect(c.Left(), c.Top(), c.Width(), c.Height()); }

// A widget's pixels at the screen's ratio, RGB32.
QImage GrabPixels(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels of `shot` at `at` (counted in pixels) that differ by more than a
// rounding step from `look` where `look` is fully opaque, and where it is
// opaque around them too, so the backdrop and edge blending don't count.
// The drawing must be of `look`'s size and at that place.
int DifferingOpaquePixels(const QImage& shot, QPoint at, const QImage& look) {
    const QImage art = look.convertToFormat(QImage::Format_ARGB32);
    const auto opaque = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < art.width() && y < art.height() && qAlpha(art.pixel(x, y)) == 255;
    };
    int differing = 0;
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) {
            if (!opaque(x, y) || !opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1)) {
                continue;
            }
            const QRgb want = art.pixel(x, y);
            const QRgb got = shot.pixel(at.x() + x, at.y() + y);
            if (std::abs(qRed(want) - qRed(got)) > 2 || std::abs(qGreen(want) - qGreen(got)) > 2 ||
                std::abs(qBlue(want) - qBlue(got)) > 2) {
                ++differing;
            }
        }
    }
    return differing;
}

int OpaquePixels(const QImage& look) {
    const QImage art = look.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) count += qAlpha(art.pixel(x, y)) == 255 ? 1 : 0;
    }
    return count;
}

// A picture of the generator as the program shows it: its colours through its
// grey mask (black opaque), read from the compiled-in files as they are.
QImage Art(const QString& name, const QString& mask) {
    const QImage colours(QStringLiteral(":/pictures/%1.png").arg(name));
    const QImage grey(QStringLiteral(":/pictures/%1.png").arg(mask));
    if (colours.isNull() || grey.isNull() || colours.size() != grey.size()) return {};
    QImage look = colours.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < look.height(); ++y) {
        for (int x = 0; x < look.width(); ++x) {
            look.setPixel(x, y, (look.pixel(x, y) & 0xFFFFFFu) | (QRgb(255 - qGray(grey.pixel(x, y))) << 24));
        }
    }
    return look;
}

// The box of a row's button, in list coordinates, as the list finds the
// pointer on it.
QRect ButtonBox(ButtonList& list, int row) {
    const QRect cell = list.CellBounds(row, list.ColumnCount() - 1);
    QRect box;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            if (list.isOverButton(x, y)) box |= QRect(x, y, 1, 1);
        }
    }
    // The pointer counts the box's right and bottom edges as on it.
    return box.adjusted(0, 0, -1, -1);
}

class MainWindowHiDpiTest : public MainWindowTest {
protected:
    // A visible folder, selected: the switch is on and its row has the
    // Reveal button.
    void SetUp() override {
        MainWindowTest::SetUp();
        item = AddItem(QStringLiteral("Projects"));
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        ASSERT_EQ(window->Widget()->devicePixelRatioF(), 2.0);
        ASSERT_EQ(FoldersList().ListCount(), 1);
        FoldersList().SetListIndex(0);
        QApplication::processEvents();
    }

    std::shared_ptr<Veilnest> item;
};

TEST_F(MainWindowHiDpiTest, TheSwitchShowsItsOnLabelFromItsDoubleArt) {
    Switch& button = SwitchButton();
    EXPECT_EQ(BoundsOf(button), QRect(429, 210, 93, 28)) << "the layout counts the pixels of ratio 1";
    ASSERT_TRUE(button.Value()) << "a visible item's switch is on";

    QWidget* widget = button.Widget();
    const QImage shot = GrabPixels(widget->parentWidget());
    const QPoint at = widget->geometry().topLeft() * 2;
    const QImage look = Art(QStringLiteral("switchOn@2x"), QStringLiteral("switch-mask@2x"));
    ASSERT_EQ(look.size(), QSize(186, 56));
    controlstest::SaveShot(shot.copy(QRect(at, look.size())), QStringLiteral("switch-on-at-2x"));
    ASSERT_GT(OpaquePixels(look), 5000);
    EXPECT_EQ(DifferingOpaquePixels(shot, at, look), 0);
}

TEST_F(MainWindowHiDpiTest, AListRowShowsItsIconAndRevealButtonAtTheScreensPixels) {
    ButtonList& list = FoldersList();
    EXPECT_EQ(BoundsOf(list), QRect(20, 15, 273, 420));
    EXPECT_EQ(list.DefaultRowHeight(), 40);
    ASSERT_EQ(list.BigIcon(0)->Width(), 32) << "the icon keeps its size in the layout";
    ASSERT_TRUE(list.Selected(0));
    const QImage shot = GrabPixels(list.Viewport());
    controlstest::SaveShot(shot, QStringLiteral("list-at-2x"));

    // The icon: the theme's at 64 pixels, which the program asks for at 32 on
    // a screen of ratio 2.
    QString name;
    for (const QString& candidate : plat::IconProvider::IconNamesFor(item->Folder()->AbsolutePath())) {
        if (QIcon::hasThemeIcon(candidate)) {
            name = candidate;
            break;
        }
    }
    ASSERT_FALSE(name.isEmpty()) << "no theme icon for a folder";
    const QImage icon = QIcon::fromTheme(name).pixmap(QSize(64, 64), 1.0).toImage();
    ASSERT_EQ(icon.size(), QSize(64, 64));
    const QRect cell = list.CellBounds(0, 0);
    const QPoint iconAt(cell.left() * 2, (cell.top() + (cell.height() - 32) / 2) * 2);
    ASSERT_GT(OpaquePixels(icon), 1000);
    EXPECT_EQ(DifferingOpaquePixels(shot, iconAt, icon), 0);

    // The Reveal button of the selected row.
    const QImage reveal = Art(QStringLiteral("Reveal_Selected@2x"), QStringLiteral("RevealMask@2x"));
    const QRect box = ButtonBox(list, 0);
    ASSERT_EQ(reveal.size(), box.size() * 2);
    ASSERT_GT(OpaquePixels(reveal), 300);
    EXPECT_EQ(DifferingOpaquePixels(shot, box.topLeft() * 2, reveal), 0);
}

}  // namespace
