/*
 * Tests the picture button: its normal, pressed and disabled looks, when a mouse press ends in an
 * action, keyboard focus and keys, masks, captions, and the bundled button pictures. The fixture
 * puts a 23 by 20 button holding a 21 by 16 solid picture in a light grey window and counts its
 * actions. The centre pixel (11, 10) therefore shows the picture's colour as the button state
 * darkens or lightens it. Pressed and Lightened give the channel values expected for those looks.
 * The mouse tests drive presses, drags and releases through the test helpers and check the state
 * the button reports.
 */
#include "support/ControlsTestSupport.h"

#include "controls/PictButton.h"
#include "framework/core/Testing.h"
#include "model/BundlePictures.h"

#include <QKeyEvent>

namespace {

using controlstest::GrabControl;

class ButtonWindow : public fw::Window {
public:
    ButtonWindow() {
        SetTitle("Buttons");
        SetBackColor(QColor(236, 236, 236));
        SetBounds(80, 80, 200, 100);
    }
};

fw::PicturePtr Solid(int w, int h, QColor colour) {
    fw::PicturePtr picture = fw::Picture::Create(w, h);
    fw::Graphics g = picture->Graphics();
    g.SetForeColor(colour);
    g.FillRect(0, 0, w, h);
    return picture;
}

class PictButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        button.SetBounds(10, 10, 23, 20);
        button.icon = Solid(21, 16, QColor(200, 100, 50));
        button.OnAction = [this] { ++actions; };
        window.Show();
    }
    // Centred in the 23 by 20 button, the picture spans columns 1 to 21 and rows 2 to 17, so (11,
    // 10) lies inside it.
    QRgb Centre() { return GrabControl(button).pixel(11, 10); }

    ButtonWindow window;
    PictButton button{window};
    int actions = 0;
};

// Channels a pressed (black laid over at 120/255) and a disabled (white at 105/255) button shows.
int Pressed(int c) { return c * 135 / 255; }
// White at 105/255 keeps 150/255 of the channel and adds 105, so Lightened(200) = 117 + 105 = 222.
// Likewise Pressed(200) = 27000 / 255 = 105.
int Lightened(int c) { return c * 150 / 255 + 105; }

void ExpectNear(QRgb got, int r, int g, int b) {
    // Two levels of slack per channel allow for rounding in the blending.
    EXPECT_NEAR(qRed(got), r, 2);
    EXPECT_NEAR(qGreen(got), g, 2);
    EXPECT_NEAR(qBlue(got), b, 2);
}

TEST_F(PictButtonTest, NormalPressedAndDisabledLooks) {
    ExpectNear(Centre(), 200, 100, 50);
    EXPECT_EQ(GrabControl(button).pixel(0, 0), qRgb(236, 236, 236)) << "the smaller picture is centred";
    fw::testing::PressMouse(button.Widget(), QPoint(11, 10));
    ExpectNear(Centre(), Pressed(200), Pressed(100), Pressed(50));
    fw::testing::ReleaseMouse(button.Widget(), QPoint(11, 10));
    ExpectNear(Centre(), 200, 100, 50);
    button.SetEnabled(false);
    button.Refresh();
    // Disabling leaves the state at Up, so the lightened look is drawn over the unpressed picture.
    EXPECT_EQ(button.State(), PictButton::Up);
    ExpectNear(Centre(), Lightened(200), Lightened(100), Lightened(50));
}

TEST_F(PictButtonTest, ActionOnlyForAReleaseInside) {
    struct Case {
        const char* name;
        std::vector<QPoint> path;  // press, drags..., release
        int actions;
        int state;
        bool pressedLookAtEnd;  // before the release
    };
    const Case cases[] = {
        {"click", {{11, 10}, {11, 10}}, 1, PictButton::Up, true},
        {"out and back in", {{11, 10}, {40, 10}, {12, 12}, {12, 12}}, 1, PictButton::Up, true},
        {"released outside", {{11, 10}, {40, 10}, {40, 10}}, 0, PictButton::Idle, false},
        {"released on the left column", {{11, 10}, {0, 10}}, 0, PictButton::Idle, true},
        {"released on the top row", {{11, 10}, {11, 0}}, 0, PictButton::Idle, true},
        {"released on the far corner", {{11, 10}, {23, 20}}, 0, PictButton::Idle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actions = 0;
        fw::testing::PressMouse(button.Widget(), c.path.front());
        // Only the middle points are drags; the first is the press and the last is the release.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i) {
            fw::testing::MoveMouse(button.Widget(), c.path[i], Qt::LeftButton);
            // Inside is strict: column 0 and row 0 count as outside, as do x of 23 and y of 20.
            const bool inside = c.path[i].x() > 0 && c.path[i].x() < 23 && c.path[i].y() > 0 && c.path[i].y() < 20;
            // Dragging out turns the state to Up and the normal look; coming back in makes it
            // Pressed again.
            EXPECT_EQ(button.State(), inside ? PictButton::Pressed : PictButton::Up);
            if (inside) {
                ExpectNear(Centre(), Pressed(200), Pressed(100), Pressed(50));
            } else {
                ExpectNear(Centre(), 200, 100, 50);
            }
        }
        // Cases with no drag still show Pressed before the release; after a drag out the state is
        // Up.
        if (c.pressedLookAtEnd) {
            EXPECT_EQ(button.State(), PictButton::Pressed);
        }
        fw::testing::ReleaseMouse(button.Widget(), c.path.back());
        EXPECT_EQ(actions, c.actions);
        // A release inside fires the action and leaves the button Up; a release anywhere else
        // returns it to Idle with no action.
        EXPECT_EQ(button.State(), c.state);
    }
}

TEST_F(PictButtonTest, ActionRunsWhileTheButtonStillLooksPressed) {
    QRgb during = 0;
    // Samples the look from inside the action callback, before the release redraws the button.
    button.OnAction = [&] { during = Centre(); };
    fw::testing::Click(button.Widget(), QPoint(11, 10));
    ExpectNear(during, Pressed(200), Pressed(100), Pressed(50));
}

// The keyboard reaches the button by Tab and presses it with Space, Return
// or Enter, once however long the key is held; a ring round the picture, in
// the desktop's highlight colour, shows it has the keyboard, also once its
// window is back in front. A click, or focus the program gives, shows no
// ring and lets no key press the button.
TEST_F(PictButtonTest, TabReachesItAndSpaceReturnOrEnterPressIt) {
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    const auto ringPixels = [&] { return HighlightPixels(GrabControl(button)); };
    const auto key = [&](Qt::Key k, const QString& text = QString(), bool held = false) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text, held);
        QApplication::sendEvent(button.Widget(), &press);
    };
    // The number of highlight-coloured pixels with no ring, used as the baseline for the ring
    // checks.
    const int plain = ringPixels();

    // Focus starts on the window, so a click that took focus would show up in HasFocus.
    window.Widget()->setFocus();
    fw::testing::Click(button.Widget(), QPoint(11, 10));
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(button.HasFocus()) << "a click leaves the focus where it was";
    // Focus set by the program, not reached by Tab, neither arms the keys nor draws the ring.
    button.SetFocus();
    key(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(actions, 1) << "focus the program gave";
    EXPECT_EQ(ringPixels(), plain);

    window.Widget()->setFocus();
    fw::testing::PressKey(window.Widget(), Qt::Key_Tab);
    ASSERT_TRUE(button.KeyboardFocused());
    // More than 20 extra highlight pixels means a ring is drawn.
    EXPECT_GT(ringPixels(), plain + 20);
    controlstest::SaveShot(window.Content()->grab(QRect(5, 5, 40, 30)).toImage(), "pictbutton-focused");

    const struct {
        Qt::Key key;
        const char* text;
    } keys[] = {{Qt::Key_Space, " "}, {Qt::Key_Return, "\r"}, {Qt::Key_Enter, "\r"}};
    for (const auto& k : keys) {
        const int before = actions;
        key(k.key, QString::fromLatin1(k.text));
        EXPECT_EQ(actions, before + 1) << k.key;
        // Presses flagged as auto-repeat, as when a key is held, must not act again.
        key(k.key, QString::fromLatin1(k.text), true);
        key(k.key, QString::fromLatin1(k.text), true);
        EXPECT_EQ(actions, before + 1) << "held down: " << k.key;
        EXPECT_EQ(button.State(), PictButton::Idle);
    }
    key(Qt::Key_A, QStringLiteral("a"));
    // Four actions: the click plus one each for Space, Return and Enter; a letter key does
    // nothing.
    EXPECT_EQ(actions, 4);

    // Another window in front and back again: the ring and the keys stay.
    ButtonWindow other;
    ASSERT_NO_FATAL_FAILURE(ShowActive(other));
    // While another window is active, the button does not count as keyboard focused.
    EXPECT_FALSE(button.KeyboardFocused());
    other.Close();
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    EXPECT_TRUE(button.KeyboardFocused());
    EXPECT_GT(ringPixels(), plain + 20);

    button.SetEnabled(false);
    key(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(actions, 4) << "disabled";
}

TEST_F(PictButtonTest, MaskShapesEveryLook) {
    ButtonWindow other;
    PictButton masked(other);
    masked.SetBounds(10, 10, 16, 16);
    masked.icon = Solid(16, 16, QColor(0, 0, 200));
    // In the mask, black keeps the picture and white lets the window show through.
    masked.mask = Solid(16, 16, QColor(0, 0, 0));
    fw::Graphics clear = masked.mask->Graphics();
    clear.SetForeColor(QColor(255, 255, 255));
    clear.FillRect(0, 0, 16, 4);  // the top rows let the window through
    other.Show();
    const QRgb backdrop = qRgb(236, 236, 236);
    EXPECT_EQ(GrabControl(masked).pixel(8, 1), backdrop);
    ExpectNear(GrabControl(masked).pixel(8, 10), 0, 0, 200);
    fw::testing::PressMouse(masked.Widget(), QPoint(8, 8));
    EXPECT_EQ(GrabControl(masked).pixel(8, 1), backdrop);
    // The release is outside, so the press ends with no action before the button is disabled.
    fw::testing::ReleaseMouse(masked.Widget(), QPoint(40, 40));
    masked.SetEnabled(false);
    masked.Refresh();
    EXPECT_EQ(GrabControl(masked).pixel(8, 1), backdrop);
    // The disabled look is lightened only where the mask keeps the picture.
    ExpectNear(GrabControl(masked).pixel(8, 10), Lightened(0), Lightened(0), Lightened(200));
}

TEST_F(PictButtonTest, CaptionBelowThePictureAndBackgroundColour) {
    ButtonWindow other;
    PictButton captioned(other);
    captioned.SetBounds(10, 10, 80, 60);
    captioned.icon = Solid(20, 20, QColor(0, 120, 0));
    captioned.Caption = "Add";
    captioned.BackgroundColor = QColor(250, 250, 210);
    other.Show();
    const QImage look = GrabControl(captioned);
    controlstest::SaveShot(look, "pictbutton-caption");
    EXPECT_EQ(look.pixel(1, 1), qRgb(250, 250, 210));
    fw::Graphics metrics = fw::Picture::Create(1, 1)->Graphics();
    metrics.SetTextFont("SmallSystem");
    const int th = metrics.TextHeight();
    // Picture and caption are centred together in the height: with a text height of 12, (60 - 12 -
    // 20) / 2 = 14, so the picture spans rows 14 to 33.
    const int pictureTop = (60 - th - 20) / 2;
    // Column 40 is the middle of the 80-wide button.
    ExpectNear(look.pixel(40, pictureTop + 1), 0, 120, 0);
    EXPECT_EQ(look.pixel(40, pictureTop - 1), qRgb(250, 250, 210));
    int darkInCaption = 0;
    // Counts dark pixels in the bottom rows, one text height deep.
    for (int y = 60 - th; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) darkInCaption += controlstest::Grey(look.pixel(x, y)) < 100;
    }
    EXPECT_GT(darkInCaption, 5) << "the caption sits along the bottom edge";
}

TEST_F(PictButtonTest, BundleButtonsLookFinished) {
    ButtonWindow shop;
    PictButton add(shop), remove(shop), cancel(shop);
    add.SetBounds(10, 10, 23, 20);
    add.icon = AddButtonPict();
    remove.SetBounds(32, 10, 23, 20);
    remove.icon = RemoveButtonPict();
    cancel.SetBounds(70, 12, 16, 16);
    // The cancel pictures are set in OnOpen, so only add and remove must have pictures before the
    // window is shown.
    cancel.OnOpen = [&] {
        cancel.icon = CancelPict();
        cancel.mask = CancelPictMask();
    };
    ASSERT_TRUE(add.icon && remove.icon);
    shop.Show();
    controlstest::SaveShot(shop.Content()->grab(QRect(5, 5, 90, 30)).toImage(), "pictbuttons-normal");
    fw::testing::PressMouse(add.Widget(), QPoint(10, 10));
    // Both buttons are held at once for the pressed shot, then released outside so that neither
    // acts.
    fw::testing::PressMouse(cancel.Widget(), QPoint(8, 8));
    controlstest::SaveShot(shop.Content()->grab(QRect(5, 5, 90, 30)).toImage(), "pictbuttons-pressed");
    fw::testing::ReleaseMouse(cancel.Widget(), QPoint(50, 50));
    fw::testing::ReleaseMouse(add.Widget(), QPoint(50, 50));
    remove.SetEnabled(false);
    cancel.SetEnabled(false);
    controlstest::SaveShot(shop.Content()->grab(QRect(5, 5, 90, 30)).toImage(), "pictbuttons-disabled");
    // The corner pixel lies outside the round mask and shows the window's grey.
    EXPECT_EQ(GrabControl(cancel).pixel(0, 0), qRgb(236, 236, 236)) << "the cancel button is round";
}

}  // namespace
