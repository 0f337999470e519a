/*
 * Tests the Switch control: its pictures at rest, while held and mid-slide, and which
 * press-drag-release paths toggle it. Also covered are refusal through OnAction, the two-frame
 * slide driven by a ManualClock, dimming by window activation as against the owner's Enable,
 * keyboard toggling and focus ring, and destruction while focused. The fixture records each
 * OnAction value in actions and answers with refuse, and counts completed slides and mouse
 * presses. Shows compares a grab of the switch pixel by pixel with the expected picture laid on
 * the window's back colour. Turning doAnimation off around SetValue makes a jump with no slide.
 */
#include "support/ControlsTestSupport.h"
#include "support/MenuWindowTestSupport.h"

#include "controls/DelegatedWindow.h"
#include "controls/Switch.h"
#include "framework/core/Testing.h"
#include "model/BundlePictures.h"
#include "model/GraphicModule.h"

#include <QPoint>

namespace {

using controlstest::Composite;
using controlstest::DifferentPixels;
using controlstest::GrabControl;

class SwitchWindow : public DelegatedWindow {
public:
    SwitchWindow() {
        SetTitle("Switch");
        SetBackColor(QColor(232, 232, 232));
        SetBounds(80, 80, 160, 60);
    }
};

class OtherWindow : public fw::Window {
public:
    OtherWindow() {
        SetTitle("Other");
        SetBounds(300, 80, 100, 60);
    }
};

class SwitchTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        button = &window.Make<Switch>();
        button->SetBounds(30, 16, 93, 28);
        // The returned refuse decides the change: when it is true the switch keeps its old value
        // and starts no slide.
        button->OnAction = [this](bool value) {
            actions.push_back(value);
            return refuse;
        };
        button->OnAnimationComplete = [this] { ++completed; };
        button->OnMouseDown = [this](int, int) {
            ++mouseDowns;
            return true;  // the switch's own answer counts, not this one
        };
        // The window must be active, or the switch is drawn dimmed and no undimmed picture would
        // match.
        ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    }

    // Whether the switch shows exactly this picture (dimmed when asked).
    ::testing::AssertionResult Shows(const fw::PicturePtr& picture, bool dimmed = false) {
        // The dimmed expectation is built by GraphicModule::DimPicture from the plain picture.
        const fw::PicturePtr expected = dimmed ? GraphicModule::DimPicture(picture) : picture;
        const QImage shown = GrabControl(*button);
        // Composite lays the picture over the window's colour at the switch's 93x28 size; any
        // differing pixel fails, and the message gives the count.
        const int differing = DifferentPixels(shown, Composite(expected, window.BackColor(), 93, 28));
        if (differing == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differing << " pixels differ";
    }

    void Press(QPoint at) { fw::testing::PressMouse(button->Widget(), at); }
    void Drag(QPoint to) { fw::testing::MoveMouse(button->Widget(), to, Qt::LeftButton); }
    void Release(QPoint at) { fw::testing::ReleaseMouse(button->Widget(), at); }

    // In these tests slide frames change only when the test calls clock.Advance.
    fw::testing::ManualClock clock;
    SwitchWindow window;
    OtherWindow other;
    Switch* button = nullptr;
    std::vector<bool> actions;
    bool refuse = false;
    int completed = 0;
    int mouseDowns = 0;
};

TEST_F(SwitchTest, RestsInEitherPositionAndLooksPressedWhileHeld) {
    EXPECT_TRUE(button->doAnimation);
    EXPECT_TRUE(Shows(switchOff()));
    controlstest::SaveShot(GrabControl(*button), "switch-off");
    Press(QPoint(40, 14));
    EXPECT_TRUE(Shows(switchOffPressed()));
    controlstest::SaveShot(GrabControl(*button), "switch-off-pressed");
    Drag(QPoint(120, 14));
    EXPECT_TRUE(Shows(switchOffPressed())) << "pressed look until the release, also outside";
    Release(QPoint(120, 14));
    EXPECT_TRUE(Shows(switchOff()));
    EXPECT_TRUE(actions.empty());

    // A jump: with animation off the picture changes at once and no completion is raised.
    button->doAnimation = false;
    button->SetValue(true);
    button->doAnimation = true;
    EXPECT_TRUE(Shows(switchOn()));
    controlstest::SaveShot(GrabControl(*button), "switch-on");
    EXPECT_EQ(completed, 0) << "a jump has no slide";
    EXPECT_FALSE(button->IsSliding());
}

TEST_F(SwitchTest, ReleaseInsideTheInteriorAloneTogglesIt) {
    struct Case {
        const char* name;
        std::vector<QPoint> path;  // press, drags..., release
        bool enabled;
        bool toggles;
    };
    // Points in column 0 or row 0 lie inside the 93x28 widget yet count as outside the interior,
    // and (93,28) is just past its last pixel. Two-point paths have no drag.
    const Case cases[] = {
        {"click", {{40, 14}, {40, 14}}, true, true},
        {"out and back in", {{40, 14}, {200, 14}, {50, 10}, {50, 10}}, true, true},
        {"released outside", {{40, 14}, {40, 40}, {40, 40}}, true, false},
        {"released on the left column", {{40, 14}, {0, 14}}, true, false},
        {"released on the top row", {{40, 14}, {40, 0}}, true, false},
        {"released on the far corner", {{40, 14}, {93, 28}}, true, false},
        {"disabled", {{40, 14}, {40, 14}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mouseDowns = 0;
        actions.clear();
        // A jump back to off; actions is cleared again because switching off from on asks OnAction
        // too.
        button->doAnimation = false;
        button->SetValue(false);
        actions.clear();
        button->doAnimation = true;
        button->Enable(c.enabled);
        Press(c.path.front());
        // The points between the first and the last are drags with the button held.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i) Drag(c.path[i]);
        Release(c.path.back());
        EXPECT_EQ(button->Value(), c.toggles);
        EXPECT_EQ(actions, c.toggles ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(mouseDowns, 1) << "every press, enabled or not";
        // Runs the clock on so that a slide a toggling case started can go on before the next
        // case.
        clock.Advance(200);
        button->Enable(true);
    }
}

TEST_F(SwitchTest, SlideShowsOneIntermediateFrameThenTheFinalPicture) {
    // Click presses and releases at once: the value flips now, and the pictures follow over two
    // periods.
    fw::testing::Click(button->Widget(), QPoint(40, 14));
    EXPECT_TRUE(button->Value());
    EXPECT_TRUE(button->IsSliding());
    // No paint came between this instant press and release: the old picture stays for one period.
    EXPECT_TRUE(Shows(switchOff()));
    // After one period the intermediate frame shows, and only after the second does the slide
    // complete.
    clock.Advance(Switch::kSlidePeriod);
    EXPECT_TRUE(Shows(switchmovefromright()));
    controlstest::SaveShot(GrabControl(*button), "switch-moving-to-on");
    EXPECT_EQ(completed, 0);
    clock.Advance(Switch::kSlidePeriod);
    EXPECT_TRUE(Shows(switchOn()));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(button->IsSliding());

    // The way back uses the other intermediate picture.
    fw::testing::Click(button->Widget(), QPoint(40, 14));
    clock.Advance(Switch::kSlidePeriod);
    EXPECT_TRUE(Shows(switchmovefromleft()));
    clock.Advance(Switch::kSlidePeriod);
    EXPECT_TRUE(Shows(switchOff()));
    EXPECT_EQ(completed, 2);
    clock.Advance(1000);
    EXPECT_EQ(completed, 2) << "the timer is off between slides";
}

TEST_F(SwitchTest, RefusedChangeKeepsThePositionInTheReleasedLook) {
    // OnAction is still asked with true, but the refusal leaves the value off and starts no slide.
    refuse = true;
    fw::testing::Click(button->Widget(), QPoint(40, 14));
    EXPECT_EQ(actions, std::vector<bool>{true});
    EXPECT_FALSE(button->Value());
    EXPECT_FALSE(button->IsSliding());
    EXPECT_TRUE(Shows(switchOff()));
    // Code is refused the same way.
    button->SetValue(true);
    EXPECT_FALSE(button->Value());
    EXPECT_EQ(actions.size(), 2u);
    // The current position asks nothing.
    button->SetValue(false);
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(SwitchTest, ChangesDuringASlideEndWithTheLatestPosition) {
    button->SetValue(true);
    clock.Advance(Switch::kSlidePeriod);
    button->SetValue(false);  // while the intermediate frame shows
    clock.Advance(Switch::kSlidePeriod);
    EXPECT_TRUE(Shows(switchmovefromleft())) << "the slide starts afresh towards the newest position";
    clock.Advance(Switch::kSlidePeriod);
    EXPECT_TRUE(Shows(switchOff()));
    // Only the restarted slide completes; the interrupted one raised nothing.
    EXPECT_EQ(completed, 1);

    // A jump (the owner showing another item) ends a running slide at once.
    button->SetValue(true);
    clock.Advance(Switch::kSlidePeriod);
    button->doAnimation = false;
    button->SetValue(false);
    button->doAnimation = true;
    EXPECT_FALSE(button->IsSliding());
    EXPECT_TRUE(Shows(switchOff()));
    // No frame is left pending after the jump, however long the clock runs.
    clock.Advance(500);
    EXPECT_TRUE(Shows(switchOff()));
    EXPECT_EQ(completed, 1);
}

// The window's activation dims and undims the switch; whether the owner lets
// it be used is the owner's alone, also after another window was in front.
TEST_F(SwitchTest, DimmedWhileItsWindowIsInactiveOrItsOwnerDisablesIt) {
    ASSERT_NO_FATAL_FAILURE(ShowActive(other));
    EXPECT_TRUE(Shows(switchOff(), true));
    controlstest::SaveShot(GrabControl(*button), "switch-off-dimmed");
    EXPECT_TRUE(button->Enabled()) << "the owner has not disabled it";
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    EXPECT_TRUE(Shows(switchOff()));

    button->Enable(false);
    EXPECT_TRUE(Shows(switchOff(), true));
    ASSERT_NO_FATAL_FAILURE(ShowActive(other));
    EXPECT_TRUE(Shows(switchOff(), true));
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    EXPECT_FALSE(button->Enabled()) << "activation leaves the owner's disabling alone";
    EXPECT_TRUE(Shows(switchOff(), true));
    // A press on a disabled switch still reaches OnMouseDown but asks OnAction nothing.
    fw::testing::Click(button->Widget(), QPoint(40, 14));
    EXPECT_FALSE(button->Value());
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(mouseDowns, 1);

    // Enabled by the owner while the window is inactive: usable, and undimmed,
    // once the window is active again.
    ASSERT_NO_FATAL_FAILURE(ShowActive(other));
    button->Enable(true);
    EXPECT_TRUE(Shows(switchOff(), true));
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    EXPECT_TRUE(Shows(switchOff()));
    fw::testing::Click(button->Widget(), QPoint(40, 14));
    EXPECT_EQ(actions, std::vector<bool>{true});

    // Enabled set directly keeps the old look until the picture is rebuilt.
    clock.Advance(2 * Switch::kSlidePeriod);
    ASSERT_TRUE(Shows(switchOn()));
    button->SetEnabled(false);
    EXPECT_TRUE(Shows(switchOn()));
}

TEST_F(SwitchTest, SpaceTogglesTheFocusedSwitch) {
    // The switch has only the focus its window gave it, not the keyboard's, so space does nothing
    // yet.
    fw::testing::PressKey(button->Widget(), Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_FALSE(button->Value()) << "focus the window gave it is not the keyboard's";
    window.Widget()->setFocus();
    // Tab moves the keyboard focus onto the switch.
    fw::testing::PressKey(window.Widget(), Qt::Key_Tab);
    ASSERT_TRUE(button->HasFocus());
    fw::testing::PressKey(button->Widget(), Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_TRUE(button->Value());
    EXPECT_EQ(actions, std::vector<bool>{true});
    // Lets the slide finish so the shot shows the final on picture with the focus.
    clock.Advance(2 * Switch::kSlidePeriod);
    controlstest::SaveShot(GrabControl(*button), "switch-on-focused");
    button->Enable(false);
    fw::testing::PressKey(button->Widget(), Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_TRUE(button->Value()) << "a disabled switch takes no key";
}

// The ring shows in either position, also while on, where the switch's own
// picture is blue like the desktop's highlight: the track beside the knob
// changes visibly once the keyboard brings the focus.
TEST_F(SwitchTest, ItsFocusRingShowsInEitherPosition) {
    // Off, the knob is at the left, so the track away from it starts at x 34; on, the knob is at
    // the right and the track is x 0 to 58.
    const struct {
        bool value;
        QRect track;  // the part of the track away from the knob
    } cases[] = {{false, QRect(34, 0, 59, 28)}, {true, QRect(0, 0, 59, 28)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? "on" : "off");
        button->doAnimation = false;
        button->SetValue(c.value);
        button->doAnimation = true;
        window.Widget()->setFocus();
        ASSERT_FALSE(button->HasFocus());
        const QImage plain = GrabControl(*button);
        fw::testing::PressKey(window.Widget(), Qt::Key_Tab);
        ASSERT_TRUE(button->KeyboardFocused());
        const QImage focused = GrabControl(*button);
        controlstest::SaveShot(focused, c.value ? "switch-on-focus-ring" : "switch-off-focus-ring");
        // More than 30 pixels of the track must change visibly once the focus ring is drawn.
        EXPECT_GT(PixelsChangedVisibly(plain, focused, c.track), 30);
    }
}

// The switch that has the keyboard focus gives it up as it goes; nothing of
// the switch is touched once its own part is gone.
TEST_F(SwitchTest, AFocusedSwitchGoesCleanly) {
    // A second switch below the first; two tabs take the keyboard focus past the first to it.
    auto second = std::make_unique<Switch>(window);
    second->SetBounds(30, 44, 93, 14);
    second->EnsureOpen();
    window.Widget()->setFocus();
    fw::testing::PressKey(window.Widget(), Qt::Key_Tab);
    fw::testing::PressKey(window.Widget(), Qt::Key_Tab);
    ASSERT_TRUE(second->HasFocus());
    // Destroying the focused switch clears the window's focus control, and tabbing afterwards
    // still reaches the first switch.
    second.reset();
    EXPECT_EQ(window.FocusControl(), nullptr);
    window.Widget()->setFocus();
    fw::testing::PressKey(window.Widget(), Qt::Key_Tab);
    EXPECT_TRUE(button->HasFocus()) << "the remaining switch still takes the focus";
}

}  // namespace
