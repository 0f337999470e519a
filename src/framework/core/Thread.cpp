#include "framework/core/Thread.h"

#include "framework/core/Event.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Scheduler.h"
#include "framework/core/Yield.h"
#include "platform/OneLook.h"

#include <boost/context/protected_fixedsize_stack.hpp>

namespace fw {

namespace {

// Stacks are mapped lazily, so a roomy size costs address space, not memory;
// the guard page turns an overflow into a clean crash instead of corruption.
constexpr std::size_t kStackSize = 1024 * 1024;

// Guard-paged stacks whose bounds the fiber's state learns, so that switches
// to them can be announced to AddressSanitizer.
class FiberStackAllocator {
public:
    explicit FiberStackAllocator(detail::StackBounds& bounds) : mBounds(&bounds) {}
    boost::context::stack_context allocate() {
        boost::context::stack_context stack = mStacks.allocate();
        *mBounds = {static_cast<char*>(stack.sp) - stack.size, stack.size};
        return stack;
    }
    void deallocate(boost::context::stack_context& stack) noexcept {
        detail::ForgetStack({static_cast<char*>(stack.sp) - stack.size, stack.size});
        mStacks.deallocate(stack);
    }

private:
    boost::context::protected_fixedsize_stack mStacks{kStackSize};
    detail::StackBounds* mBounds;
};

// The fiber's last switch, back to its caller for good: on the return from its
// function and on the unwinding that destroys it.
class FinalSwitch {
public:
    explicit FinalSwitch(const detail::FiberState& fiber) : mFiber(fiber) {}
    ~FinalSwitch() { detail::StartStackSwitch(nullptr, mFiber.callerStack); }
    FinalSwitch(const FinalSwitch&) = delete;
    FinalSwitch& operator=(const FinalSwitch&) = delete;

private:
    const detail::FiberState& mFiber;
};

// One switch from the fiber to its caller and back; the way back is also
// finished when the fiber is unwound from where it waits.
class SwitchToCaller {
public:
    explicit SwitchToCaller(detail::FiberState& fiber) : mFiber(fiber) {
        detail::StartStackSwitch(&mFiber.fakeStack, mFiber.callerStack);
    }
    ~SwitchToCaller() { detail::FinishStackSwitch(mFiber.fakeStack, &mFiber.callerStack); }
    SwitchToCaller(const SwitchToCaller&) = delete;
    SwitchToCaller& operator=(const SwitchToCaller&) = delete;

private:
    detail::FiberState& mFiber;
};

}  // namespace

namespace detail {
thread_local constinit Thread* tCurrentThread = nullptr;
// Set by the scheduler around each switch.
void SetCurrentThread(Thread* thread) { tCurrentThread = thread; }
}  // namespace detail


Thread::Thread() = default;

Thread::Thread(std::function<void()> run) : OnRun(std::move(run)) {}

Thread::~Thread() = default;

Thread* Thread::Current() { return detail::tCurrentThread; }

void Thread::Start() {
    if (mRunning) return;
    std::shared_ptr<Thread> self = weak_from_this().lock();
    if (!self) {
        throw UnsupportedOperationException(
            QStringLiteral("A thread must be owned by a std::shared_ptr before it starts"));
    }
    mRunning = true;
    mSuspended = false;
    mKillRequested = false;
    mSleepUntilNs = 0;
    mWaitCondition = nullptr;
    mWaitDeadlineNs = -1;
    mError = nullptr;
    mFiber = std::make_unique<detail::FiberState>();
    mFiber->fiber = boost::context::fiber(
        std::allocator_arg, FiberStackAllocator(mFiber->stack),
        [this](boost::context::fiber&& caller) {
            detail::FiberState& fiber = *mFiber;
            detail::FinishStackSwitch(nullptr, &fiber.callerStack);
            fiber.entered = true;
            fiber.caller = std::move(caller);
            FinalSwitch last(fiber);
            Body();
            return std::move(fiber.caller);
        });
    detail::Scheduler::Instance().Add(std::move(self));
}

void Thread::Body() {
    try {
        if (!mKillRequested) Raise(OnRun);
    } catch (const boost::context::detail::forced_unwind&) {
        throw;  // the fiber itself is being destroyed; Boost.Context finishes it
    } catch (const ThreadEndException&) {
        // Killed, or ended on purpose: not an error.
    } catch (...) {
        mError = std::current_exception();
    }
}

void Thread::SwitchOut() {
    {
        const plat::OneLook::Paused paused;
        SwitchToCaller announced(*mFiber);
        mFiber->caller = std::move(mFiber->caller).resume();
    }
    // Only start unwinding when not already unwinding: a second exception in
    // flight would terminate the program.
    if (mKillRequested && std::uncaught_exceptions() == 0) throw ThreadEndException();
}

Thread::ThreadState Thread::State() const {
    if (!mRunning) return NotRunning;
    if (mSuspended) return Suspended;
    if (mSleepUntilNs > detail::NowNs()) return Sleeping;
    if (mWaitCondition) return Waiting;
    return Running;
}

void Thread::Sleep(int ms) {
    if (!mRunning) return;
    mSleepUntilNs = detail::NowNs() + std::int64_t(std::max(ms, 0)) * 1000000;
    if (Current() == this) {
        SwitchOut();
    }
}

void Thread::Suspend() {
    if (!mRunning) return;
    mSuspended = true;
    if (Current() == this) SwitchOut();
}

void Thread::Resume() {
    if (!mRunning || !mSuspended) return;
    mSuspended = false;
    detail::Scheduler::Instance().Wake();
}

void Thread::Kill() {
    if (!mRunning) return;
    mKillRequested = true;
    Thread* current = Current();
    if (current == this) {
        if (std::uncaught_exceptions() == 0) throw ThreadEndException();
        return;
    }
    if (current == nullptr) {
        // On the event loop: unwind now, so the thread is gone when Kill returns.
        std::shared_ptr<Thread> keep = shared_from_this();
        detail::Scheduler::Instance().Switch(*this);
        return;
    }
    detail::Scheduler::Instance().Wake();
}

bool Thread::WaitUntilNotRunning(int timeoutMs) {
    if (Current() == this) return !mRunning;
    return WaitUntil([this] { return !mRunning; }, timeoutMs);
}

namespace detail {
void YieldInThread(Thread* current) {
    // A clock read costs more than the per-byte work around most yields, so
    // the slice is tested on every 16th call only.
    if ((++current->mYieldCalls & 15u) != 0 && !current->mTestEveryYield) return;
    if (NowNs() < current->mSliceEndNs) return;
    current->SwitchOut();
}
}  // namespace detail

}  // namespace fw
