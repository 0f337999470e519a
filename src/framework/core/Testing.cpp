/*
 * Forwards the thread hooks to the detail::Scheduler singleton and drives fw::Timer from a manual
 * clock. Only one ManualClock may be active at a time; it registers itself globally and re-arms
 * every running timer when it is created and again when it is destroyed, so timers move from one
 * clock to the other. Advance then fires the timers that fall due, earliest first, until none is
 * left at or before the target.
 */
#include "framework/core/Testing.h"

#include "framework/core/Scheduler.h"
#include "framework/core/Timer.h"

#include <QDateTime>
#include <QtGlobal>

#include <algorithm>

namespace fw::testing {

namespace {
ManualClock* gActiveClock = nullptr;
}

bool RunThreadsUntilIdle(int timeoutMs) {
    detail::Scheduler& scheduler = detail::Scheduler::Instance();
    // The timeout is widened to 64 bits before scaling to nanoseconds, so the default 60000 ms
    // (6e10 ns) does not overflow an int.
    const std::int64_t deadline = detail::NowNs() + std::int64_t(timeoutMs) * 1000000;
    while (scheduler.AnyReady()) {
        if (detail::NowNs() >= deadline) return false;
        if (!scheduler.RunTurn()) return false;  // called from inside a thread
    }
    return true;
}

int RunningThreadCount() { return detail::Scheduler::Instance().RunningCount(); }

void KillAllThreads() { detail::Scheduler::Instance().KillAll(); }

void SetTimeSlice(std::chrono::nanoseconds slice) {
    // A negative slice is clamped to zero, which makes every Yield switch.
    detail::Scheduler::Instance().SetBaseSlice(std::max(slice, std::chrono::nanoseconds(0)));
}

std::chrono::nanoseconds TimeSlice() { return detail::Scheduler::Instance().BaseSlice(); }

TimeSliceScope::TimeSliceScope(std::chrono::nanoseconds slice) : mSaved(TimeSlice()) {
    SetTimeSlice(slice);
}

TimeSliceScope::~TimeSliceScope() { SetTimeSlice(mSaved); }

ManualClock::ManualClock() : mCalendarAtZero(QDateTime::currentMSecsSinceEpoch()) {
    Q_ASSERT(gActiveClock == nullptr);
    gActiveClock = this;
    // Re-arming here makes each running timer count again from this clock's Now(), which starts at
    // 0.
    for (Timer* timer : Timer::AllTimers()) {
        if (timer->mMode != Timer::ModeOff) timer->Arm();
    }
}

ManualClock::~ManualClock() {
    // Cleared before the re-arming, so the timers no longer find this clock active when they
    // re-arm.
    gActiveClock = nullptr;
    for (Timer* timer : Timer::AllTimers()) {
        if (timer->mMode != Timer::ModeOff) timer->Arm();
    }
}

ManualClock* ManualClock::Active() { return gActiveClock; }

// Shifts the zero point so that CalendarMilliseconds() reads the given date now; with mNow at 5000
// and the date at 1,000,000 ms, the zero point becomes 995,000.
void ManualClock::SetDate(const fw::Date& date) { mCalendarAtZero = date.ToDateTime().toMSecsSinceEpoch() - mNow; }

void ManualClock::Advance(std::int64_t ms) {
    const std::int64_t target = mNow + std::max<std::int64_t>(ms, 0);
    for (;;) {
        Timer* next = nullptr;
        for (Timer* timer : Timer::AllTimers()) {
            // Timers that are off or due after the target are skipped; ties on due time go to the
            // lower arming order.
            if (timer->mMode == Timer::ModeOff || timer->mManualDue > target) continue;
            if (next == nullptr || timer->mManualDue < next->mManualDue ||
                (timer->mManualDue == next->mManualDue && timer->mManualOrder < next->mManualOrder))
                next = timer;
        }
        if (next == nullptr) break;
        // The clock never runs backwards, even for a timer whose due time has already passed.
        mNow = std::max(mNow, next->mManualDue);
        if (next->mMode == Timer::ModeMultiple) {
            // A period of 0 counts as 1 ms, so the loop always ends; the new order puts the timer
            // behind others due at the same time.
            next->mManualDue = mNow + std::max(next->mPeriod, 1);
            next->mManualOrder = NextOrder();
        }
        next->Fire();
    }
    // Work a timer's action did may have moved the clock past the target.
    mNow = std::max(mNow, target);
}

}  // namespace fw::testing
