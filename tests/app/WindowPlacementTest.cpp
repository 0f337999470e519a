/*
 * Checks window placement at two levels. The pure functions in WindowPlacement are fed hand-made
 * Screen lists: Validate clamps a stored frame, BesideLeft places a window next to another and
 * CurrentScreen picks a screen index. The on-screen tests then run App::ValidateWindowPosition on
 * real fw::Window objects against the desktop's actual geometry. They also cover the Wayland
 * override, where only the size is applied, and repeated show-and-close cycles in which a stored
 * frame must not drift.
 */
#include "app/App.h"
#include "app/MainMenu.h"
#include "app/WindowPlacement.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Testing.h"
#include "support/UiTestSupport.h"
#include "framework/ui/Window.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QTest>

#include <memory>

using WindowPlacement::Frame;
using WindowPlacement::Screen;

namespace {
// The fifth value, 22, adds to the top bound: a stored top of 0 with 21 above is placed at 22 + 21
// = 43.
const Screen kMain{0, 0, 1440, 900, 22};
}

TEST(WindowPlacement, StoredFramesEndOnTheAttachedScreens) {
    // `above`: the title bar and menu bar over the content area; 21 is a bare
    // title bar of 21 pixels.
    struct Case {
        const char* what;
        std::vector<Screen> screens;
        Frame stored;
        // above is added to the top bound of the screen the frame ends on; screen is the index
        // CurrentScreen must report for the placed frame.
        int above;
        Frame placed;
        int screen;
    };
    // Worked from the rows: 20 pixels stay on the screen sideways (5000 becomes 1440 − 20 = 1420;
    // −5000 with width 650 becomes 0 − 650 + 20 = −630). The top is held at least 21 pixels above
    // the screen's bottom (2000 becomes 900 − 21 = 879, whatever is above it). A size of zero or
    // less becomes the 650 by 480 minimum.
    const Case cases[] = {
        {"far right", {kMain}, {5000, 100, 700, 500}, 21, {1420, 100, 700, 500}, 0},
        {"far left, still overlapping", {kMain}, {-5000, 100, 650, 480}, 21, {-630, 100, 650, 480}, 0},
        {"top under the menu bar", {kMain}, {100, 0, 650, 480}, 21, {100, 43, 650, 480}, 0},
        {"top under a title bar and a menu bar", {kMain}, {100, 0, 650, 480}, 20 + 19, {100, 61, 650, 480}, 0},
        {"title bar not known yet: the menu bar alone", {kMain}, {100, 0, 650, 480}, 19, {100, 41, 650, 480}, 0},
        {"frame just on the area stays", {kMain}, {100, 22 + 39, 650, 480}, 39, {100, 61, 650, 480}, 0},
        {"frame a pixel above the area comes down", {kMain}, {100, 22 + 38, 650, 480}, 39, {100, 61, 650, 480}, 0},
        {"top below the screen", {kMain}, {100, 2000, 650, 480}, 21, {100, 879, 650, 480}, 0},
        {"top below the screen, whatever is above", {kMain}, {100, 2000, 650, 480}, 39, {100, 879, 650, 480}, 0},
        {"no size", {kMain}, {100, 100, 0, 0}, 21, {100, 100, 650, 480}, 0},
        {"negative size", {kMain}, {100, 100, -40, -40}, 21, {100, 100, 650, 480}, 0},
        {"second screen to the right",
         {kMain, {1440, 0, 1280, 1024, 0}},
         {1500, 2000, 650, 480},
         21,
         {1500, 1003, 650, 480},
         1},
        {"second screen to the right, top limited by it",
         {kMain, {1440, 0, 1280, 1024, 30}},
         {1500, -10, 650, 480},
         39,
         {1500, 69, 650, 480},
         1},
        {"second screen to the left",
         {kMain, {-1280, 0, 1280, 1024, 0}},
         {-1000, 100, 650, 480},
         21,
         {-1000, 100, 650, 480},
         1},
        {"a screen too short for the frame: the top bound wins", {{0, 0, 800, 30, 10}}, {0, 0, 650, 480}, 39,
         {0, 49, 650, 480}, 0},
        {"no screens at all", {}, {300, 4000, 650, 480}, 21, {-20, 4000, 650, 480}, 0},
    };
    for (const Case& c : cases) {
        // On a screen too short for the frame, the top bound (10 + 39 = 49) lies below the bottom
        // bound (30 − 21 = 9), and the top bound wins. With no screens, the left still moves to
        // −20 while the top of 4000 is kept.
        const Frame f = WindowPlacement::Validate(c.screens, c.stored, 650, 480, c.above);
        EXPECT_EQ(f.left, c.placed.left) << c.what;
        EXPECT_EQ(f.top, c.placed.top) << c.what;
        EXPECT_EQ(f.width, c.placed.width) << c.what;
        EXPECT_EQ(f.height, c.placed.height) << c.what;
        EXPECT_EQ(WindowPlacement::CurrentScreen(c.screens, f.left, f.width), c.screen) << c.what;
        // Stored at close where it was placed, the frame opens there again at
        // the next launch: it never creeps.
        const Frame again = WindowPlacement::Validate(c.screens, f, 650, 480, c.above);
        EXPECT_EQ(QRect(again.left, again.top, again.width, again.height), QRect(f.left, f.top, f.width, f.height))
            << c.what;
    }
}

// BesideLeft puts a window 20 pixels right of the other's right edge (650 gives 670) when it fits,
// and 670 + 598 = 1268 fits exactly. Otherwise the window goes flush with the area's right edge
// (1024 − 598 = 426), but never left of the area's left edge, which wins when the area is narrower
// than the window.
TEST(WindowPlacement, AWindowBesideAnotherStaysOnTheArea) {
    struct Case {
        const char* what;
        int otherRight, areaLeft, areaRight, width, left;
    };
    const Case cases[] = {
        {"room to the right", 650, 0, 1280, 598, 670},
        {"room to the right just so", 650, 0, 1268, 598, 670},
        {"too little room: flush with the right edge", 650, 0, 1024, 598, 426},
        {"area narrower than the window: its left edge", 650, 100, 600, 598, 100},
        {"on a screen to the left", -630, -1280, 0, 598, -610},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowPlacement::BesideLeft(c.otherRight, c.areaLeft, c.areaRight, c.width), c.left) << c.what;
    }
}

// The left edge decides first: 1439 is on screen 0 and 1440 on screen 1. A frame from −100
// spanning 150 pixels holds no screen's left edge but overlaps screen 0. A frame on no screen, or
// an empty list, gives 0.
TEST(WindowPlacement, TheScreenIsTheFirstHoldingTheLeftEdgeOrOverlapping) {
    const std::vector<Screen> screens{kMain, {1440, 0, 1280, 1024, 0}};
    EXPECT_EQ(WindowPlacement::CurrentScreen(screens, 1439, 10), 0);
    EXPECT_EQ(WindowPlacement::CurrentScreen(screens, 1440, 10), 1);
    EXPECT_EQ(WindowPlacement::CurrentScreen(screens, -100, 150), 0);  // overlaps the first
    EXPECT_EQ(WindowPlacement::CurrentScreen(screens, 5000, 10), 0);   // on none
    EXPECT_EQ(WindowPlacement::CurrentScreen({}, 10, 10), 0);
}

// Windows shown here are released by the event loop, which the fixture turns.
class WindowPlacementOnScreen : public UiTest {};

// A document window made while the main menu bar is current and a movable modal made with no bar
// both go through App's placement. Stored far off to the upper right with no size, each gets its
// minimum size, a left edge 20 pixels in from the screen's right edge, and screen 0.
TEST_F(WindowPlacementOnScreen, TheApplicationPlacesARealWindowWithItsMenuBarOnTheScreen) {
    App app;
    const QRect screen = fw::Screens::Geometry(0);
    const int availableTop = fw::Screens::AvailableGeometry(0).top();
    fw::MenuBar::SetCurrent(MainMenu::Instance());
    fw::Window document;
    fw::MenuBar::SetCurrent(nullptr);
    fw::Window dialog(fw::Window::Kind::MovableModal);
    ASSERT_GT(document.MenuBarHeight(), 0);
    for (fw::Window* window : {&document, &dialog}) {
        window->SetMinimumSize(650, 480);
        app.ValidateWindowPosition(*window, 100000, -100000, 0, 0);
        EXPECT_EQ(window->Width(), 650);
        EXPECT_EQ(window->Height(), 480);
        EXPECT_EQ(window->Left(), screen.left() + screen.width() - 20);
        // Not shown yet, so no title bar is known; the desktop's comes down on
        // showing.
        EXPECT_EQ(window->Top(), availableTop + window->MenuBarHeight());
        // Top() lies below the window's menu bar, while the widget's own geometry starts at the
        // available top, so the two differ by MenuBarHeight.
        EXPECT_EQ(window->Widget()->geometry().top(), availableTop);
        EXPECT_EQ(app.CurrentScreen(*window), 0);
    }
}

// With the Wayland override on, only the size is applied. A stored 700 by 520 is kept, an empty
// size falls back to the 650 by 480 minimum, and the position stays where the widget was moved
// beforehand.
TEST_F(WindowPlacementOnScreen, WhereTheDesktopPlacesWindowsOnlyTheStoredSizeIsApplied) {
    App app;
    fw::testing::WaylandOverride wayland(true);
    const struct {
        const char* name;
        QRect stored;
        QSize size;
    } cases[] = {
        {"a frame off every screen", QRect(100000, -100000, 700, 520), QSize(700, 520)},
        {"nothing stored", QRect(0, 0, 0, 0), QSize(650, 480)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fw::Window window;
        window.SetMinimumSize(650, 480);
        window.Widget()->move(37, 41);
        const int left = window.Left();
        const int top = window.Top();
        app.ValidateWindowPosition(window, c.stored.left(), c.stored.top(), c.stored.width(), c.stored.height());
        EXPECT_EQ(QSize(window.Width(), window.Height()), c.size);
        // Not moved: the compositor puts it where it sees fit.
        EXPECT_EQ(window.Left(), left);
        EXPECT_EQ(window.Top(), top);
    }
}

TEST_F(WindowPlacementOnScreen, AWindowStoredAtCloseOpensThereAgain) {
    App app;
    fw::MenuBar::SetCurrent(MainMenu::Instance());
    const int availableTop = fw::Screens::AvailableGeometry(0).top();
    // Launch after launch: placed from what the last one stored, shown
    // (framed by the desktop), stored again at close.
    QRect stored(0, 0, 0, 0);  // first launch: nothing stored
    std::vector<QRect> opened;
    // Each launch stores the frame the shown window ended up with and feeds it to the next one.
    // All three must open at the same rectangle with the frame's top on the available top.
    for (int launch = 0; launch < 3; ++launch) {
        auto window = std::make_shared<fw::Window>();
        window->SetMinimumSize(300, 200);
        app.ValidateWindowPosition(*window, stored.left(), stored.top(), stored.width(), stored.height());
        window->Show();
        // The frame is known only once the desktop has framed the shown window, hence the wait of
        // up to a minute.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsFramed(); }, 60000));
        EXPECT_EQ(window->Widget()->frameGeometry().top(), availableTop) << "launch " << launch;
        stored = QRect(window->Left(), window->Top(), window->Width(), window->Height());
        opened.push_back(stored);
        window->Close();
    }
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_EQ(opened[2], opened[0]);
    fw::MenuBar::SetCurrent(nullptr);
}
