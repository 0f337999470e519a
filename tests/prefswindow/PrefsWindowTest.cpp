/*
 * Exercises the preferences window through the PrefsTest fixture: where and how it first opens,
 * how its two toolbar buttons switch panes, keyboard focus and activation, how the buttons are
 * drawn, and how pane and position survive closing and reopening. The window and the application
 * share state: app() holds the open window (PrefsWin), the stored pane (PrefsWinPane) and the
 * stored position (PrefsWinLeft, PrefsWinTop), which Open() reads and which pane switches and
 * closing write back. A test that closes the window runs pending events before calling Open()
 * again.
 */
#include "support/PrefsTestSupport.h"

#include "framework/ui/Desktop.h"
#include "framework/ui/Testing.h"
#include "model/BundlePictures.h"
#include "prefswindow/PrefButton.h"

#include <QAccessible>

#include <string>
#include <vector>

namespace {

using fw::testing::Click;

TEST_F(PrefsTest, FirstOpeningShowsTheGeneralPaneAtTheTopLeftOfTheScreen) {
    PrefsWindow& prefs = Open();
    EXPECT_EQ(app().PrefsWin().get(), &prefs);
    EXPECT_EQ(prefs.Title(), "General");
    EXPECT_EQ(prefs.PrefsTab.Value(), 0);
    EXPECT_TRUE(prefs.GeneralButton.selected());
    EXPECT_FALSE(prefs.UpdatesButton.selected());
    EXPECT_TRUE(prefs.Inited());
    EXPECT_EQ(prefs.Width(), 598);
    EXPECT_EQ(prefs.Height(), 342);
    EXPECT_FALSE(prefs.Resizable());
    EXPECT_FALSE(prefs.ZoomIcon());
    // Left 0; the offscreen desktop keeps the frame's thin border on the screen.
    EXPECT_GE(prefs.Left(), 0);
    EXPECT_LE(prefs.Left(), 2);
    // The top sits 21 pixels below the top of the screen's available area; with an available area
    // starting at 0 it is 21.
    EXPECT_EQ(prefs.Top(), fw::Screens::AvailableGeometry(0).top() + 21);

    EXPECT_EQ(Frame(prefs.PrefsBkgd), QRect(0, 0, 600, 51));
    // The two buttons sit side by side, each 80 by 50: General starts at x 4 and Updates at 4 + 80
    // = 84. The strip is 51 high, so its last row, y 50, lies below the buttons.
    EXPECT_EQ(Frame(prefs.GeneralButton), QRect(4, 0, 80, 50));
    EXPECT_EQ(Frame(prefs.UpdatesButton), QRect(84, 0, 80, 50));
    EXPECT_EQ(Frame(prefs.AllVisibleAtOpenCheck), QRect(94, 73, 319, 20));
    EXPECT_EQ(Frame(prefs.ClearRecentsCheck), QRect(94, 205, 454, 20));
    EXPECT_EQ(Frame(prefs.StaticText1), QRect(114, 230, 434, 92));
    EXPECT_EQ(prefs.GeneralButton.caption, "General");
    EXPECT_EQ(prefs.UpdatesButton.caption, "Updates");
    EXPECT_EQ(prefs.GeneralButton.Icon, GeneralPreferences());
    EXPECT_EQ(prefs.UpdatesButton.IconMask, PrefsVersionCheckMask());
    EXPECT_EQ(prefs.ClearRecentsCheck.Caption(), "Clear Finder\u2019s Recent folders list at quit");
    EXPECT_TRUE(prefs.AllVisibleAtOpenCheck.IsShowing());
    EXPECT_FALSE(prefs.EnableVersionCheckBox.IsShowing());
    EXPECT_EQ(fw::testing::ModalCount(), 0);
    // SaveShot keeps an image of the pane for a person to look at.
    SaveShot(prefs.Widget(), "prefs-general");
}

TEST_F(PrefsTest, ToolbarButtonsSwitchPanesStoreThePaneAndIgnoreTheSelectedOne) {
    PrefsWindow& prefs = Open();
    int actions = 0;
    // The original handler is kept and called from the wrapper, so the pane still switches and the
    // checks after the click test real behaviour, not just the counter.
    auto previous = prefs.UpdatesButton.OnAction;
    prefs.UpdatesButton.OnAction = [&] {
        ++actions;
        EXPECT_FALSE(prefs.GeneralButton.selected()) << "the other button is deselected first";
        previous();
    };

    Click(prefs.UpdatesButton);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(prefs.Title(), "Updates");
    EXPECT_EQ(prefs.PrefsTab.Value(), 1);
    EXPECT_EQ(app().PrefsWinPane, 1);
    EXPECT_TRUE(prefs.EnableVersionCheckBox.IsShowing());
    EXPECT_TRUE(prefs.CheckVersionButton.IsShowing());
    EXPECT_FALSE(prefs.AllVisibleAtOpenCheck.IsShowing());
    EXPECT_EQ(Frame(prefs.EnableVersionCheckBox), QRect(100, 110, 256, 20));
    EXPECT_EQ(Frame(prefs.CheckStatusInfo), QRect(262, 211, 238, 39));
    EXPECT_EQ(prefs.CheckStatusInfo.Text(), "Status: never run.");
    EXPECT_FALSE(prefs.CheckVersionWheel.IsShowing());
    SaveShot(prefs.Widget(), "prefs-updates");

    // Clicking the button that is already selected must not run its action: the count stays at 1.
    Click(prefs.UpdatesButton);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(prefs.Title(), "Updates");

    Click(prefs.GeneralButton);
    EXPECT_EQ(prefs.Title(), "General");
    EXPECT_EQ(app().PrefsWinPane, 0);
    EXPECT_FALSE(prefs.UpdatesButton.selected());
}

// Without a mouse: the window opens with the focus on the pane's first
// option; Tab goes through the options, then to the pane buttons, each
// showing a ring while it has the keyboard; Space, Return or Enter there
// show its pane. Every step is a key event.
TEST_F(PrefsTest, TabReachesThePaneButtonsAndSpaceReturnOrEnterShowTheirPanes) {
    PrefsWindow& prefs = Open();
    const auto focused = [&]() -> std::string {
        fw::Control* control = prefs.FocusControl();
        return control != nullptr ? control->Name().toStdString() : "<none>";
    };
    const auto key = [](Qt::Key k, const QString& text = QString()) {
        fw::testing::PressKey(nullptr, k, Qt::NoModifier, text);
    };
    // Counts highlight pixels in a grab of the button; the baselines are taken before any button
    // has the focus.
    const auto ringPixels = [&](const PrefButton& button) { return HighlightPixels(Grab(button.Widget())); };
    const int plainGeneral = ringPixels(prefs.GeneralButton);
    const int plainUpdates = ringPixels(prefs.UpdatesButton);
    EXPECT_EQ(focused(), "AllVisibleAtOpenCheck");

    std::vector<std::string> reached;
    // Four Tabs from the first option pass the remaining three options and land on the General
    // button.
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Tab);
        reached.push_back(focused());
    }
    EXPECT_EQ(reached, (std::vector<std::string>{"AllInvisibleAtQuitCheck", "ShowOnDoubleClickCheck",
                                                 "ClearRecentsCheck", "GeneralButton"}));
    // Compared with the stored setting to show that Tab moved the focus without toggling the check
    // box.
    EXPECT_TRUE(prefs.AllVisibleAtOpenCheck.Value() == app().AllVisibleAtOpen) << "Tab ticks nothing";
    // More than 40 extra highlight pixels means the focus ring is drawn; the other button must
    // look exactly as before.
    EXPECT_GT(ringPixels(prefs.GeneralButton), plainGeneral + 40);
    EXPECT_EQ(ringPixels(prefs.UpdatesButton), plainUpdates);
    // The focus is also checked through Qt's accessibility interface, so assistive tools see it on
    // the same button.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(prefs.GeneralButton.Widget());
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->state().focusable);
    EXPECT_TRUE(node->state().focused);

    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), "UpdatesButton");
    // The ring disappears as soon as the focus leaves the General button.
    EXPECT_EQ(ringPixels(prefs.GeneralButton), plainGeneral);
    // Space is sent with its text, as a real key press carries it.
    key(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(prefs.Title(), "Updates");
    EXPECT_EQ(prefs.PrefsTab.Value(), 1);
    EXPECT_EQ(focused(), "UpdatesButton");
    SaveShot(prefs.Widget(), "prefs-focus-updates");

    reached.clear();
    // The Updates pane has two options; the third Tab wraps around to the General button.
    for (int i = 0; i < 3; ++i) {
        key(Qt::Key_Tab);
        reached.push_back(focused());
    }
    EXPECT_EQ(reached, (std::vector<std::string>{"EnableVersionCheckBox", "CheckVersionButton", "GeneralButton"}));
    key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(prefs.Title(), "General");
    // Tab moves from General to Updates, and then Enter, the keypad key, activates it just as
    // Return did.
    key(Qt::Key_Tab);
    key(Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_EQ(prefs.Title(), "Updates");

    // Opened again on the Updates pane, the window starts at its first option.
    prefs.Close();
    // The pane stored by the last switch (1) decides which pane the new window shows, and with it
    // where the focus starts.
    PrefsWindow& again = Open();
    ASSERT_EQ(again.Title(), "Updates");
    fw::Control* first = again.FocusControl();
    EXPECT_EQ(first != nullptr ? first->Name().toStdString() : "<none>", "EnableVersionCheckBox");
}

TEST_F(PrefsTest, SelectedButtonIsDrawnOnLightGreyAndTheStripEndsInAGreyLine) {
    PrefsWindow& prefs = Open();
    const QImage general = Grab(prefs.GeneralButton.Widget());
    const QImage updates = Grab(prefs.UpdatesButton.Widget());
    // The selected button's background is grey 219; the unselected one must differ at the same
    // pixel.
    EXPECT_EQ(general.pixel(1, 1), qRgb(219, 219, 219));
    EXPECT_NE(updates.pixel(1, 1), qRgb(219, 219, 219));
    const QImage strip = Grab(prefs.PrefsBkgd.Widget());
    // The strip's bottom row, y 50, is the grey line under the buttons.
    EXPECT_EQ(qRed(strip.pixel(300, 50)), 148);
    // The captions are drawn in black in the bottom band.
    bool dark = false;
    for (int x = 0; x < general.width(); ++x) {
        // Scans the bottom 15 rows, y 35 to 49, for any pixel darker than grey 60.
        for (int y = 50 - 15; y < 50; ++y) dark = dark || qGray(general.pixel(x, y)) < 60;
    }
    EXPECT_TRUE(dark);

    // Disabled: still the full grey behind, the caption at about half strength.
    prefs.GeneralButton.SetEnabled(false);
    const QImage dimmed = Grab(prefs.GeneralButton.Widget());
    EXPECT_EQ(dimmed.pixel(1, 1), qRgb(219, 219, 219));
    int darkest = 255;
    for (int x = 0; x < dimmed.width(); ++x) {
        for (int y = 50 - 15; y < 50; ++y) darkest = std::min(darkest, qGray(dimmed.pixel(x, y)));
    }
    // Every pixel of the dimmed caption stays lighter than grey 80.
    EXPECT_GT(darkest, 80);
}

TEST_F(PrefsTest, ThePreferencesCommandReusesTheOpenWindowAndSwitchesOnlyToAnotherPane) {
    PrefsWindow& prefs = Open();
    // With a window already open, the command returns true and keeps the same window and pane.
    EXPECT_TRUE(app()._AppPreferences_Action());
    EXPECT_EQ(app().PrefsWin().get(), &prefs);
    EXPECT_EQ(prefs.Title(), "General");
    // Asking for pane 1 switches the open window and stores the pane instead of opening a second
    // window.
    app().ShowPrefs(1);
    EXPECT_EQ(app().PrefsWin().get(), &prefs);
    EXPECT_EQ(prefs.Title(), "Updates");
    EXPECT_EQ(app().PrefsWinPane, 1);
}

TEST_F(PrefsTest, CommandWClosesAndReopeningRestoresPaneAndPosition) {
    PrefsWindow& prefs = Open();
    Click(prefs.UpdatesButton);
    prefs.SetLeft(220);
    prefs.SetTop(160);
    // Closing stores the window's position and pane in the application before PrefsWin is cleared.
    fw::testing::PressKey(prefs.Widget(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(app().PrefsWin(), nullptr);
    EXPECT_EQ(app().PrefsWinLeft, 220);
    EXPECT_EQ(app().PrefsWinTop, 160);
    EXPECT_EQ(app().PrefsWinPane, 1);
    // Lets the events queued by the close run before a new window is opened.
    QApplication::processEvents();

    PrefsWindow& again = Open();
    EXPECT_EQ(again.Title(), "Updates");
    EXPECT_TRUE(again.UpdatesButton.selected());
    EXPECT_EQ(again.Left(), 220);
    EXPECT_EQ(again.Top(), 160);
}

TEST_F(PrefsTest, WhereTheDesktopPlacesTheWindowItsStoredPlaceIsKept) {
    app().PrefsWinLeft = 910;
    app().PrefsWinTop = 75;
    // Makes the framework act as on a desktop that places windows itself: the window's own moves
    // to 0,0 must not overwrite the stored 910,75.
    fw::testing::WaylandOverride wayland(true);
    PrefsWindow& prefs = Open();
    prefs.SetLeft(0);
    prefs.SetTop(0);
    fw::testing::PressKey(prefs.Widget(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(app().PrefsWin(), nullptr);
    EXPECT_EQ(app().PrefsWinLeft, 910);
    EXPECT_EQ(app().PrefsWinTop, 75);
}

TEST_F(PrefsTest, APositionOffTheScreensIsPulledBack) {
    app().PrefsWinLeft = 50000;
    app().PrefsWinTop = -4000;
    PrefsWindow& prefs = Open();
    const QRect screen = fw::Screens::Geometry(0);
    // A left edge far off to the right is pulled back so 20 pixels stay on the screen; on a screen
    // from x 0 to 1279 that gives 1280 - 20 = 1260.
    EXPECT_EQ(prefs.Left(), screen.right() + 1 - 20);
    // A top far above the screen is moved to the same place as on a first opening.
    EXPECT_EQ(prefs.Top(), fw::Screens::AvailableGeometry(0).top() + 21);
}

TEST_F(PrefsTest, AToolbarButtonWithoutItsPicturesTellsAndQuitsAsAFailure) {
    class Bare : public fw::Window {
    public:
        // A plain document window holding a single button that has no icon pictures.
        Bare() : Window(Kind::Document) { SetBounds(80, 80, 200, 100); }
    } window;
    auto& button = window.Make<PrefButton>();
    button.SetName(QStringLiteral("GeneralButton"));
    button.SetBounds(4, 0, 80, 50);
    QStringList texts;
    // The answer is registered before Show, which is when the alert appears; it records the
    // alert's texts and presses OK.
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        texts = modal.Texts();
        EXPECT_TRUE(modal.Click(QStringLiteral("OK")));
    });
    window.Show();
    EXPECT_TRUE(texts.join(u' ').contains(QStringLiteral("Button GeneralButton is missing"))) << texts.join(u' ').toStdString();
    // The alert ends the program with exit status 1.
    EXPECT_TRUE(app().QuitRequested());
    EXPECT_EQ(app().ExitStatus(), 1);
}

TEST_F(PrefsTest, AStoredPaneNoButtonStandsForLeavesTheWindowOnGeneralUntitled) {
    // Both values lie outside the two panes: 5 is above the last index and -1 below the first.
    for (const qint32 stored : {5, -1}) {
        SCOPED_TRACE(stored);
        app().PrefsWinPane = stored;
        PrefsWindow& prefs = Open();
        EXPECT_EQ(prefs.Title(), "Veilnest Preferences");
        EXPECT_EQ(prefs.PrefsTab.Value(), 0);
        EXPECT_FALSE(prefs.GeneralButton.selected());
        EXPECT_FALSE(prefs.UpdatesButton.selected());
        // Opening does not overwrite the stored value; only clicking a button does.
        EXPECT_EQ(app().PrefsWinPane, stored);
        Click(prefs.UpdatesButton);
        EXPECT_EQ(prefs.Title(), "Updates");
        EXPECT_EQ(app().PrefsWinPane, 1);
        // Closed and flushed so the next iteration's Open() creates a fresh window.
        prefs.Close();
        QApplication::processEvents();
    }
}

TEST_F(PrefsTest, ActivationMarksTheNextMainWindowActivationAsInternal) {
    // Cleared first, so the check after Open() shows that opening sets the flag.
    app().InternalCall = false;
    Open();
    EXPECT_TRUE(app().InternalCall);
}

}  // namespace
