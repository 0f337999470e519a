#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace fw {

namespace testing {
class ManualClock;
}

// A timer raising OnAction on the event loop. Mode 0 is off, 1 fires once
// (the mode falls back to 0 just before the action, so the action may start
// it again), 2 fires every Period milliseconds. Setting the mode starts the
// countdown afresh (or stops it); so does setting the period of a running
// timer. A new timer is off, with a period of 1000 ms. Exceptions from
// the action go to the application's unhandled-exception handler.
// While a fw::testing::ManualClock lives, timers follow its time instead of
// the real clock.
//
// Its event is OnAction and nothing else (see framework/core/Event.h); a
// subclass that acts on its own ticks sets it in its constructor and keeps it
// from its owner.
class Timer {
public:
    enum { ModeOff = 0, ModeSingle = 1, ModeMultiple = 2 };

    Timer();
    explicit Timer(std::function<void()> action);
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int Period() const { return mPeriod; }
    void SetPeriod(int ms);
    int Mode() const { return mMode; }
    // A mode other than 0, 1 or 2 counts as off.
    void SetMode(int mode);
    // Starts the countdown afresh; does nothing while the timer is off.
    void Reset();

    // The constructor's function is this member too.
    std::function<void()> OnAction;

private:
    friend class testing::ManualClock;
    static std::vector<Timer*>& AllTimers();
    void Arm();
    void Fire();

    int mPeriod = 1000;
    int mMode = ModeOff;
    std::unique_ptr<QTimer> mQtTimer;
    std::int64_t mManualDue = 0;     // manual clock: when it fires next
    std::uint64_t mManualOrder = 0;  // manual clock: arming order, for ties
    bool* mDestroyedFlag = nullptr;  // set while the action runs
};

}  // namespace fw
