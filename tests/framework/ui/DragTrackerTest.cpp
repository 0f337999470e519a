/*
 * Checks that exceptions thrown by a DragTracker's move and release callbacks reach the
 * application's unhandled-exception handler rather than escaping mouse-event delivery. It also
 * checks that a failing move leaves the drag tracking, so later moves and the release still
 * arrive.
 */
#include "support/UiTestSupport.h"

#include "framework/core/Application.h"
#include "framework/ui/DragTracker.h"

#include <QWidget>

#include <exception>
#include <stdexcept>
#include <vector>

namespace {

using DragTrackerTest = UiTest;

// What a drag's handlers throw goes to the application's handler of
// unhandled exceptions, like any other event's, and never out through Qt's
// event delivery to the event loop.
TEST_F(DragTrackerTest, WhatItsHandlersThrowIsReportedAndTheDragGoesOn) {
    std::vector<std::exception_ptr> errors;
    // The handler collects every reported exception so the test can count them and rethrow the
    // last one.
    fw::Application::SetUnhandledExceptionHandler([&](std::exception_ptr e) { errors.push_back(e); });
    QWidget surface;
    surface.resize(100, 100);
    surface.show();

    std::vector<QPoint> moves;
    std::vector<QPoint> releases;
    fw::DragTracker tracker(
        &surface,
        [&](int x, int y) {
            moves.emplace_back(x, y);
            throw std::runtime_error("a step that fails");
        },
        [&](int x, int y) {
            releases.emplace_back(x, y);
            throw std::runtime_error("a drop that fails");
        });

    EXPECT_NO_THROW(fw::testing::MoveMouse(&surface, QPoint(10, 12), Qt::LeftButton));
    // x = -40 lies left of the 100-pixel surface, yet the move is still reported with its negative
    // coordinate.
    EXPECT_NO_THROW(fw::testing::MoveMouse(&surface, QPoint(-40, 12), Qt::LeftButton));
    EXPECT_TRUE(tracker.Tracking()) << "a failed step ends nothing";
    EXPECT_NO_THROW(fw::testing::ReleaseMouse(&surface, QPoint(-40, 12)));
    EXPECT_FALSE(tracker.Tracking());
    EXPECT_EQ(moves, (std::vector<QPoint>{{10, 12}, {-40, 12}}));
    EXPECT_EQ(releases, std::vector<QPoint>{QPoint(-40, 12)});
    // Three errors: one from each of the two moves and one from the release, which comes last.
    ASSERT_EQ(errors.size(), 3u);
    try {
        std::rethrow_exception(errors.back());
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "a drop that fails");
    }
    // Clears the handler so later tests don't push into this test's vector after it is gone.
    fw::Application::SetUnhandledExceptionHandler({});
}

}  // namespace
