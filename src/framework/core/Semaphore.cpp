/*
 * Signal waits through WaitUntil for a positive count and takes one unit; Release adds one and
 * wakes the scheduler so waiters look again.
 */
#include "framework/core/Semaphore.h"

#include "framework/core/Scheduler.h"
#include "framework/core/Yield.h"

namespace fw {

void Semaphore::Signal() {
    WaitUntil([this] { return mCount > 0; });
    --mCount;
}

bool Semaphore::TrySignal() {
    if (mCount <= 0) return false;
    --mCount;
    return true;
}

void Semaphore::Release() {
    ++mCount;
    detail::Scheduler::Instance().Wake();
}

}  // namespace fw
