/*
 * Answers every time query from the active ManualClock when a test has one, otherwise from the
 * steady clock or Qt's calendar time.
 */
#include "framework/core/Clock.h"

#include "framework/core/Testing.h"

#include <QDateTime>

#include <chrono>

namespace fw::clock {

std::int64_t Milliseconds() {
    if (const testing::ManualClock* manual = testing::ManualClock::Active()) return manual->Now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Integer division truncates: 1000 ms gives 60 ticks, 16 ms gives 0.
std::int64_t Ticks() { return Milliseconds() * 60 / 1000; }

std::int64_t CalendarMilliseconds() {
    if (const testing::ManualClock* manual = testing::ManualClock::Active()) return manual->CalendarMilliseconds();
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace fw::clock
