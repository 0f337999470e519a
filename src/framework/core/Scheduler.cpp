#include "framework/core/Scheduler.h"

#include "framework/core/Application.h"
#include "framework/core/Clock.h"
#include "framework/core/Testing.h"
#include "framework/core/Yield.h"
#include "platform/OneLook.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cxxabi.h>
#include <thread>

namespace fw {

namespace detail {

void SetCurrentThread(Thread* thread);  // Thread.cpp

namespace {

// How often a wait looks at its condition again when nothing else wakes it.
constexpr int kPollMs = 2;

// How long work on the event loop may go on between two turns of the loop
// that YieldToEventLoop gives: short enough that drawing and 5 ms timers
// hardly notice, long enough that the turns cost little of the work. It is
// a limit on the work, so it counts on the program's clock, as the timers
// it keeps going do.
constexpr std::int64_t kEventLoopSliceMs = 10;
std::int64_t gLastEventLoopTurnMs = 0;

int gNoEventProcessing = 0;

ExceptionGlobals& RuntimeExceptionGlobals() {
    static_assert(sizeof(ExceptionGlobals) == 2 * sizeof(void*));
    return *reinterpret_cast<ExceptionGlobals*>(abi::__cxa_get_globals());
}

// Threads belong to the thread that runs the event loop; anywhere else (an
// OS worker in platform/) a wait may only poll.
bool OnEventLoopThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

// Switches the running-thread marker and the exception bookkeeping over to a
// fiber for as long as it lives, and back afterwards, and announces both stack
// switches. A fiber whose function never started has nobody on its side to
// finish the announcement, so the switch that unwinds it goes unannounced.
class FiberEntry {
public:
    explicit FiberEntry(Thread& thread, FiberState& fiber, bool announce)
        : mPrevious(Thread::Current()), mSaved(fiber.exceptionGlobals), mAnnounce(announce) {
        SetCurrentThread(&thread);
        std::swap(RuntimeExceptionGlobals(), mSaved);
        if (mAnnounce) StartStackSwitch(&mFakeStack, fiber.stack);
    }
    ~FiberEntry() {
        if (mAnnounce) FinishStackSwitch(mFakeStack, nullptr);
        std::swap(RuntimeExceptionGlobals(), mSaved);
        SetCurrentThread(mPrevious);
    }
    FiberEntry(const FiberEntry&) = delete;
    FiberEntry& operator=(const FiberEntry&) = delete;

private:
    Thread* mPrevious;
    ExceptionGlobals& mSaved;
    bool mAnnounce;
    void* mFakeStack = nullptr;
};

}  // namespace

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Scheduler& Scheduler::Instance() {
    // Never destroyed: threads still running at exit are ended when the Qt
    // application object goes (ShutdownAtApplicationEnd), while Qt and the
    // handlers they may call still exist; after that nothing is left to end.
    static Scheduler* scheduler = new Scheduler();
    return *scheduler;
}

std::uint64_t Scheduler::CurrentHolder() {
    Thread* current = Thread::Current();
    return current != nullptr ? current->mRunId : kEventLoopHolder;
}

void Scheduler::Add(std::shared_ptr<Thread> thread) {
    thread->mRunId = mNextRunId++;
    mThreads.push_back(std::move(thread));
    Wake();
}

std::int64_t Scheduler::SliceNs(int priority) const {
    return mBaseSlice.count() * std::max(priority, 1) / Thread::kDefaultPriority;
}

bool Scheduler::IsReady(const Thread& thread, std::int64_t nowNs) const {
    if (!thread.mRunning) return false;
    if (thread.mKillRequested) return true;
    if (thread.mSuspended || nowNs < thread.mSleepUntilNs) return false;
    if (thread.mWaitCondition != nullptr) {
        return (thread.mWaitDeadlineNs >= 0 && nowNs >= thread.mWaitDeadlineNs) ||
               (*thread.mWaitCondition)();
    }
    return true;
}

bool Scheduler::AnyReady() const {
    const std::int64_t now = NowNs();
    return std::any_of(mThreads.begin(), mThreads.end(),
                       [&](const auto& t) { return IsReady(*t, now); });
}

bool Scheduler::RunTurn() {
    if (Thread::Current() != nullptr || mInTurn || !OnEventLoopThread()) return false;
    struct TurnFlag {
        bool& flag;
        explicit TurnFlag(bool& f) : flag(f) { flag = true; }
        ~TurnFlag() { flag = false; }
    };
    bool ran = false;
    {
        TurnFlag inTurn(mInTurn);
        std::vector<std::shared_ptr<Thread>> turn = mThreads;
        std::stable_sort(turn.begin(), turn.end(), [](const auto& a, const auto& b) {
            return a->mPriority > b->mPriority;
        });
        for (const auto& thread : turn) {
            if (!IsReady(*thread, NowNs())) continue;
            Switch(*thread);
            ran = true;
        }
    }
    DeliverErrors();
    Rearm();
    return ran;
}

void Scheduler::Switch(Thread& thread) {
    if (!thread.mFiber || !thread.mFiber->fiber) return;
    const std::int64_t slice = SliceNs(thread.mPriority);
    thread.mSliceEndNs = NowNs() + slice;
    // Tests ask for a zero slice to see a switch at every yield.
    thread.mYieldCalls = 0;
    thread.mTestEveryYield = slice == 0;
    {
        const plat::OneLook::Paused paused;
        FiberEntry entry(thread, *thread.mFiber, true);
        thread.mFiber->fiber = std::move(thread.mFiber->fiber).resume();
    }
    if (!thread.mFiber->fiber) Finish(thread);
}

void Scheduler::DestroyFiber(Thread& thread) {
    if (!thread.mFiber) return;
    {
        // Destroying a suspended fiber unwinds its stack from inside it.
        const plat::OneLook::Paused paused;
        FiberEntry entry(thread, *thread.mFiber, thread.mFiber->entered);
        thread.mFiber->fiber = boost::context::fiber();
    }
    Finish(thread);
}

void Scheduler::Finish(Thread& thread) {
    thread.mRunning = false;
    thread.mSuspended = false;
    thread.mWaitCondition = nullptr;
    thread.mSleepUntilNs = 0;
    thread.mFiber.reset();
    if (thread.mError) mPendingErrors.push_back(std::exchange(thread.mError, nullptr));
    // Keep the object alive to the end of this call even if this was the last owner.
    std::shared_ptr<Thread> keep;
    auto it = std::find_if(mThreads.begin(), mThreads.end(),
                           [&](const auto& t) { return t.get() == &thread; });
    if (it != mThreads.end()) {
        keep = std::move(*it);
        mThreads.erase(it);
    }
    if (!mInTurn) DeliverErrors();
    Wake();  // someone may be waiting for this thread to stop
}

void Scheduler::DeliverErrors() {
    if (mPendingErrors.empty() || Thread::Current() != nullptr || NoEventProcessingScope::Active())
        return;
    std::vector<std::exception_ptr> errors;
    errors.swap(mPendingErrors);
    for (const std::exception_ptr& error : errors) Application::ReportUnhandledException(error);
}

void Scheduler::KillAll() {
    if (Thread::Current() != nullptr) {
        for (const auto& thread : mThreads) thread->mKillRequested = true;
        return;
    }
    // A thread that swallows ThreadEndException gets a few more chances, then
    // its fiber is destroyed, which unwinds it by force.
    for (int attempt = 0; attempt < 3 && !mThreads.empty(); ++attempt) {
        std::vector<std::shared_ptr<Thread>> all = mThreads;
        for (const auto& thread : all) thread->Kill();
    }
    std::vector<std::shared_ptr<Thread>> stubborn = mThreads;
    for (const auto& thread : stubborn) DestroyFiber(*thread);
}

void Scheduler::ShutdownAtApplicationEnd() { Instance().Shutdown(); }

void Scheduler::Shutdown() {
    KillAll();
    delete mTimer;
    mTimer = nullptr;
}

QTimer* Scheduler::EnsureTimer() {
    if (mTimer != nullptr) return mTimer;
    if (QCoreApplication::instance() == nullptr || !OnEventLoopThread()) return nullptr;
    mTimer = new QTimer();
    mTimer->setSingleShot(true);
    mTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(mTimer, &QTimer::timeout, [this] { RunTurn(); });
    qAddPostRoutine(&Scheduler::ShutdownAtApplicationEnd);
    return mTimer;
}

void Scheduler::Wake() {
    QTimer* timer = EnsureTimer();
    if (timer == nullptr) return;
    if (!timer->isActive() || timer->interval() != 0) timer->start(0);
}

void Scheduler::Rearm() {
    QTimer* timer = EnsureTimer();
    if (timer == nullptr) return;
    if (!mPendingErrors.empty()) {
        timer->start(0);
        return;
    }
    const std::int64_t now = NowNs();
    bool poll = false;
    std::int64_t earliest = -1;
    auto consider = [&](std::int64_t at) { earliest = earliest < 0 ? at : std::min(earliest, at); };
    for (const auto& thread : mThreads) {
        if (IsReady(*thread, now)) {
            timer->start(0);
            return;
        }
        if (thread->mSuspended) continue;
        if (thread->mSleepUntilNs > now) {
            consider(thread->mSleepUntilNs);
        } else if (thread->mWaitCondition != nullptr) {
            poll = true;
            if (thread->mWaitDeadlineNs >= 0) consider(thread->mWaitDeadlineNs);
        }
    }
    if (!poll && earliest < 0) {
        timer->stop();
        return;
    }
    std::int64_t ms = poll ? kPollMs : INT_MAX;
    if (earliest >= 0) ms = std::min(ms, (earliest - now + 999999) / 1000000);
    timer->start(static_cast<int>(std::max<std::int64_t>(ms, 0)));
}

bool Scheduler::WaitInThread(Thread& thread, const std::function<bool()>& condition,
                             std::int64_t deadlineNs) {
    struct ClearWait {
        Thread& t;
        ~ClearWait() {
            t.mWaitCondition = nullptr;
            t.mWaitDeadlineNs = -1;
        }
    } clear{thread};
    while (!condition()) {
        if (deadlineNs >= 0 && NowNs() >= deadlineNs) return false;
        thread.mWaitCondition = &condition;
        thread.mWaitDeadlineNs = deadlineNs;
        thread.SwitchOut();
        thread.mWaitCondition = nullptr;
    }
    return true;
}

bool Scheduler::WaitOnEventLoop(const std::function<bool()>& condition, std::int64_t deadlineNs) {
    if (condition()) return true;  // the common, uncontended case builds no timer
    const bool schedulerThread = OnEventLoopThread();
    std::unique_ptr<QTimer> poll;
    if (schedulerThread && QCoreApplication::instance() != nullptr) {
        // Wakes the event dispatcher so the condition and the deadline are
        // looked at even when no event arrives.
        poll = std::make_unique<QTimer>();
        poll->start(kPollMs);
    }
    while (!condition()) {
        if (deadlineNs >= 0 && NowNs() >= deadlineNs) return false;
        const bool ran = schedulerThread && RunTurn();
        if (condition()) return true;
        if (poll && !NoEventProcessingScope::Active()) {
            QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
            if (!ran && !AnyReady()) flags |= QEventLoop::WaitForMoreEvents;
            QCoreApplication::processEvents(flags);
        } else if (!ran) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    return true;
}

}  // namespace detail

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const std::int64_t deadline =
        timeoutMs < 0 ? -1 : detail::NowNs() + std::int64_t(timeoutMs) * 1000000;
    if (Thread* current = Thread::Current())
        return detail::Scheduler::Instance().WaitInThread(*current, condition, deadline);
    // Handlers run during the wait.
    const plat::OneLook::Paused paused;
    return detail::Scheduler::Instance().WaitOnEventLoop(condition, deadline);
}

void YieldToEventLoop() {
    if (Thread* current = Thread::Current()) {
        detail::YieldInThread(current);
        return;
    }
    if (!detail::OnEventLoopThread() || QCoreApplication::instance() == nullptr) return;
    if (testing::ManualClock* manual = testing::ManualClock::Active()) manual->PassWorkOfAYield();
    const std::int64_t now = clock::Milliseconds();
    // A clock that went back (a test's clock put in place or taken away)
    // gives a turn at once, and the slice counts on from there.
    if (now >= detail::gLastEventLoopTurnMs && now - detail::gLastEventLoopTurnMs < detail::kEventLoopSliceMs)
        return;
    // Any handler may run now and change the disk under what was kept.
    const plat::OneLook::Paused paused;
    detail::Scheduler::Instance().RunTurn();
    if (!NoEventProcessingScope::Active()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // A test's clock fires its timers here, as the loop fires real ones.
        if (testing::ManualClock* manual = testing::ManualClock::Active()) manual->Advance(0);
    }
    // The slice counts from the end of the turn: a turn that took long (a
    // handler ran) still leaves the work a whole slice before the next.
    detail::gLastEventLoopTurnMs = clock::Milliseconds();
}

NoEventProcessingScope::NoEventProcessingScope() { ++detail::gNoEventProcessing; }
NoEventProcessingScope::~NoEventProcessingScope() { --detail::gNoEventProcessing; }
bool NoEventProcessingScope::Active() { return detail::gNoEventProcessing > 0; }

}  // namespace fw
