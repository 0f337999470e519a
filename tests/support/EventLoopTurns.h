#pragma once

#include "framework/core/Clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

namespace testsupport {

// The turns the event loop gets during work that gives way to it
// (fw::YieldToEventLoop), told by what the loop does rather than by how long
// anything takes: a call posted to the loop runs at its next turn and posts
// itself again for the one after (a turn runs only what was posted before
// it). While `counting` holds, each turn counts, runs onTurn, and marks the
// program's clock (fw::clock), so a test under a fw::testing::ManualClock
// learns the longest stretch of work the loop waited through. The first turn
// after the work is over ends the watch, so later waits don't spin on it.
class EventLoopTurns {
public:
    explicit EventLoopTurns(std::function<bool()> counting) : mCounting(std::move(counting)) { Post(); }
    EventLoopTurns(const EventLoopTurns&) = delete;
    EventLoopTurns& operator=(const EventLoopTurns&) = delete;

    // Called right before and right after the work, so its edges count too.
    void Mark() {
        const std::int64_t now = fw::clock::Milliseconds();
        if (mLast >= 0) longestGapMs = std::max(longestGapMs, now - mLast);
        mLast = now;
    }

    std::function<void()> onTurn;
    int turns = 0;
    std::int64_t longestGapMs = 0;

private:
    void Post() {
        // The context object goes with the watch, and what it has posted with it.
        QMetaObject::invokeMethod(mContext.get(), [this] { Turn(); }, Qt::QueuedConnection);
    }
    void Turn() {
        if (!mCounting()) {
            if (!mSeen) Post();
            return;
        }
        mSeen = true;
        ++turns;
        Mark();
        if (onTurn) onTurn();
        // After its step: one that runs the loop itself (a dialog, a click)
        // doesn't count as the work's turns.
        Post();
    }

    std::function<bool()> mCounting;
    std::unique_ptr<QObject> mContext = std::make_unique<QObject>();
    std::int64_t mLast = -1;
    bool mSeen = false;  // a turn came during the work
};

}  // namespace testsupport
