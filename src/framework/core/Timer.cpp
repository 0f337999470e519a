/*
 * Implements the timer. Each timer adds itself to a static list that the friend ManualClock can
 * reach. Arm either records a due time against an active manual clock or starts a QTimer, made on
 * first use, whose timeout calls Fire. Fire turns a single-shot timer off before raising the
 * action. A flag on Fire's stack tells it whether the action destroyed the timer.
 */
#include "framework/core/Timer.h"

#include "framework/core/Application.h"
#include "framework/core/Event.h"
#include "framework/core/Testing.h"

#include <QTimer>

#include <algorithm>

namespace fw {

std::vector<Timer*>& Timer::AllTimers() {
    static std::vector<Timer*> timers;
    return timers;
}

Timer::Timer() { AllTimers().push_back(this); }

Timer::Timer(std::function<void()> action) : Timer() { OnAction = std::move(action); }

Timer::~Timer() {
    auto& all = AllTimers();
    // Taken out of the list so the manual clock never reaches a destroyed timer.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (mDestroyedFlag != nullptr) {
        *mDestroyedFlag = true;
        // Destroyed from its own action: the QTimer is still emitting.
        if (mQtTimer) {
            mQtTimer->stop();
            mQtTimer->disconnect();
            mQtTimer.release()->deleteLater();
        }
    }
}

void Timer::SetPeriod(int ms) {
    // A negative period becomes 0.
    mPeriod = std::max(ms, 0);
    if (mMode != ModeOff) Arm();
}

void Timer::SetMode(int mode) {
    mMode = (mode == ModeSingle || mode == ModeMultiple) ? mode : ModeOff;
    Arm();
}

void Timer::Reset() {
    if (mMode != ModeOff) Arm();
}

void Timer::Arm() {
    if (mQtTimer) mQtTimer->stop();
    if (mMode == ModeOff) return;
    // Under a manual clock no QTimer runs; the due time and arming order are recorded instead.
    if (testing::ManualClock* clock = testing::ManualClock::Active()) {
        mManualDue = clock->Now() + mPeriod;
        mManualOrder = clock->NextOrder();
        return;
    }
    if (!mQtTimer) {
        mQtTimer = std::make_unique<QTimer>();
        QObject::connect(mQtTimer.get(), &QTimer::timeout, [this] { Fire(); });
    }
    mQtTimer->start(mPeriod);
}

void Timer::Fire() {
    if (mMode == ModeSingle) {
        mMode = ModeOff;
        if (mQtTimer) mQtTimer->stop();
    }
    bool destroyed = false;
    // The outer flag is kept so that a nested Fire restores it, or marks it when the timer is
    // destroyed.
    bool* outerFlag = mDestroyedFlag;
    mDestroyedFlag = &destroyed;
    try {
        Raise(OnAction);
    } catch (...) {
        Application::ReportUnhandledException(std::current_exception());
    }
    // The object is gone, so no member may be touched.
    if (destroyed) {
        if (outerFlag != nullptr) *outerFlag = true;
        return;
    }
    mDestroyedFlag = outerFlag;
}

}  // namespace fw
