#include "framework/core/CriticalSection.h"

#include "framework/core/Scheduler.h"
#include "framework/core/Yield.h"

#include <QtGlobal>

namespace fw {

void CriticalSection::Enter() {
    // The scheduler checks the condition on the event-loop side, so the
    // caller's identity is taken here, not inside the condition.
    const std::uint64_t me = detail::Scheduler::CurrentHolder();
    WaitUntil([this, me] { return mCount == 0 || mHolder == me; });
    mHolder = me;
    ++mCount;
}

bool CriticalSection::TryEnter() {
    const std::uint64_t me = detail::Scheduler::CurrentHolder();
    if (mCount > 0 && mHolder != me) return false;
    mHolder = me;
    ++mCount;
    return true;
}

void CriticalSection::Leave() {
    if (mCount == 0 || mHolder != detail::Scheduler::CurrentHolder()) {
        qWarning("fw::CriticalSection::Leave by a caller that does not hold it");
        return;
    }
    if (--mCount == 0) {
        mHolder = detail::kNoHolder;
        detail::Scheduler::Instance().Wake();
    }
}

}  // namespace fw
