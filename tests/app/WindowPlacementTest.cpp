#include "app/App.h"
#include "app/WindowPlacement.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/Window.h"

#include <gtest/gtest.h>

using WindowPlacement::Frame;
using WindowPlacement::Screen;

namespace {
const Screen kMain{0, 0, 1440, 900, 22};
}

TEST(WindowPlacement, StoredFramesEndOnTheAttachedScreens) {
    struct Case {
        const char* what;
        std::vector<Screen> screens;
        Frame stored;
        Frame placed;
        int screen;
    };
    const Case cases[] = {
        {"far right", {kMain}, {5000, 100, 700, 500}, {1420, 100, 700, 500}, 0},
        {"far left, still overlapping", {kMain}, {-5000, 100, 650, 480}, {-630, 100, 650, 480}, 0},
        {"top under the menu bar", {kMain}, {100, 0, 650, 480}, {100, 43, 650, 480}, 0},
        {"top below the screen", {kMain}, {100, 2000, 650, 480}, {100, 879, 650, 480}, 0},
        {"no size", {kMain}, {100, 100, 0, 0}, {100, 100, 650, 480}, 0},
        {"negative size", {kMain}, {100, 100, -40, -40}, {100, 100, 650, 480}, 0},
        {"second screen to the right",
         {kMain, {1440, 0, 1280, 1024, 0}},
         {1500, 2000, 650, 480},
         {1500, 1003, 650, 480},
         1},
        {"second screen to the right, top limited by it",
         {kMain, {1440, 0, 1280, 1024, 30}},
         {1500, -10, 650, 480},
         {1500, 51, 650, 480},
         1},
        {"second screen to the left", {kMain, {-1280, 0, 1280, 1024, 0}}, {-1000, 100, 650, 480}, {-1000, 100, 650, 480}, 1},
        {"no screens at all", {}, {300, 4000, 650, 480}, {-20, 4000, 650, 480}, 0},
    };
    for (const Case& c : cases) {
        const Frame f = WindowPlacement::Validate(c.screens, c.stored, 650, 480);
        EXPECT_EQ(f.left, c.placed.left) << c.what;
        EXPECT_EQ(f.top, c.placed.top) << c.what;
        EXPECT_EQ(f.width, c.placed.width) << c.what;
        EXPECT_EQ(f.height, c.placed.height) << c.what;
        EXPECT_EQ(WindowPlacement::CurrentScreen(c.screens, f.left, f.width), c.screen) << c.what;
    }
}

TEST(WindowPlacement, TheScreenIsTheFirstHoldingTheLeftEdgeOrOverlapping) {
    const std::vector<Screen> screens{kMain, {1440, 0, 1280, 1024, 0}};
    EXPECT_EQ(WindowPlacement::CurrentScreen(screens, 1439, 10), 0);
    EXPECT_EQ(WindowPlacement::CurrentScreen(screens, 1440, 10), 1);
    EXPECT_EQ(WindowPlacement::CurrentScreen(screens, -100, 150), 0);  // overlaps the first
    EXPECT_EQ(WindowPlacement::CurrentScreen(screens, 5000, 10), 0);   // on none
    EXPECT_EQ(WindowPlacement::CurrentScreen({}, 10, 10), 0);
}

TEST(WindowPlacement, TheApplicationPlacesARealWindow) {
    App app;
    fw::Window window;
    window.SetMinimumSize(650, 480);
    const QRect screen = fw::Screens::Geometry(0);
    app.ValidateWindowPosition(window, 100000, -100000, 0, 0);
    EXPECT_EQ(window.Width(), 650);
    EXPECT_EQ(window.Height(), 480);
    EXPECT_EQ(window.Left(), screen.left() + screen.width() - 20);
    EXPECT_EQ(window.Top(), fw::Screens::AvailableGeometry(0).top() + 21);
    EXPECT_EQ(app.CurrentScreen(window), 0);
    window.Close();
}
