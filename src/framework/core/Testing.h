#pragma once

#include "framework/core/Date.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

// Hooks for tests: they let a test drive threads and timers deterministically
// without waiting on the real clock. Nothing here is used by the program.
namespace fw::testing {

// Runs scheduler turns (no events) until no thread is ready: every thread has
// ended or waits, sleeps or is suspended. False when timeoutMs passed first.
// Only on the event-loop side.
bool RunThreadsUntilIdle(int timeoutMs = 60000);

// The number of threads started and not yet ended.
int RunningThreadCount();

// Kills every running thread (for test teardown).
void KillAllThreads();

// The time slice of a thread of the default priority; other priorities scale
// in proportion. Zero makes every Yield switch; a huge slice makes threads
// switch only where they wait or end.
void SetTimeSlice(std::chrono::nanoseconds slice);
std::chrono::nanoseconds TimeSlice();

// Sets the time slice for as long as it lives, then restores the old one.
class TimeSliceScope {
public:
    explicit TimeSliceScope(std::chrono::nanoseconds slice);
    ~TimeSliceScope();
    TimeSliceScope(const TimeSliceScope&) = delete;
    TimeSliceScope& operator=(const TimeSliceScope&) = delete;

private:
    std::chrono::nanoseconds mSaved;
};

// The test side of fw::clock. While it lives, fw::clock reads it instead of
// the real time (the calendar goes on from the real date at its start, or
// from the date SetDate gives), and fw::Timer follows it too:
// running timers are re-armed on it (counting from now, which starts at 0)
// and Advance fires every timer that falls due, in order of due time (then
// of arming), with Now() set to that due time during its Action. A repeating
// timer with period 0 fires once per millisecond of manual time. When the
// clock goes, running timers start their countdown afresh on the real clock.
// One at a time.
// The clock stands still unless told: long work on the event loop then never
// gives a turn (fw::YieldToEventLoop counts its slice on this clock) unless
// SetWorkPerYield says how long the work between two yields takes.
class ManualClock {
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    static ManualClock* Active();

    std::int64_t Now() const { return mNow; }
    void Advance(std::int64_t ms);

    // The calendar reads this date now and moves on as the clock advances.
    void SetDate(const fw::Date& date);

    // Each fw::YieldToEventLoop on the event loop moves the clock on by ms
    // first, as if the work since the yield before had taken that long; the
    // timers that fall due meanwhile fire at the yield's next turn of the
    // event loop, not inside work that doesn't give one. 0 (the start): the
    // clock stands still.
    void SetWorkPerYield(std::int64_t ms) { mWorkPerYield = std::max<std::int64_t>(ms, 0); }
    void PassWorkOfAYield() { mNow += mWorkPerYield; }
    std::int64_t CalendarMilliseconds() const { return mCalendarAtZero + mNow; }

    std::uint64_t NextOrder() { return ++mOrder; }

private:
    std::int64_t mNow = 0;
    std::int64_t mCalendarAtZero = 0;  // the calendar, in ms since 1970, when Now() was 0
    std::int64_t mWorkPerYield = 0;
    std::uint64_t mOrder = 0;
};

}  // namespace fw::testing
