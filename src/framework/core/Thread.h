#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace fw {

void Yield();

class Thread;

namespace detail {
class Scheduler;
struct FiberState;
void YieldInThread(Thread* current);
}  // namespace detail

// A cooperative thread. Every thread is a fiber on the GUI thread, run by a
// scheduler that the Qt event loop drives; a thread gives way only where it
// yields (fw::Yield), waits (locks, Sleep, WaitUntil) or ends, so code that
// reads and writes shared state between two yields runs as one piece.
//
// Ownership: a thread must be owned by a std::shared_ptr before Start() (for
// example std::make_shared<SaveThread>(...)); Start() throws otherwise. From
// Start until Run returns the scheduler keeps its own shared_ptr, so a thread
// started with no reference kept still runs to the end.
//
// Scheduling: on each turn the ready threads run in order of priority, each
// until its time slice is spent (the slice grows with the priority, so a
// higher priority gets a larger share; every ready thread still gets a turn).
//
// Kill: the thread's stack unwinds by a fw::ThreadEndException thrown where
// it is switched out, so destructors run and RAII guards release their locks.
// Killed from the event loop, the unwinding happens before Kill returns; from
// another thread, it happens on the killed thread's next turn. Code that
// catches ThreadEndException (or everything) gets it again at its next switch.
//
// An exception escaping Run ends the thread and reaches
// fw::Application's unhandled-exception handler on the event-loop side.
//
// A thread that opens a nested event loop (a modal window) keeps the other
// threads from running until that loop ends.
//
// Its work is OnRun and nothing else (see framework/core/Event.h); a subclass
// with work of its own sets it in its constructor and keeps it from its
// owner.
class Thread : public std::enable_shared_from_this<Thread> {
public:
    enum ThreadState { Running = 0, Waiting = 1, Suspended = 2, Sleeping = 3, NotRunning = 4 };
    static constexpr int kDefaultPriority = 5;

    Thread();
    explicit Thread(std::function<void()> run);
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread; it first runs when the scheduler gets to it. Starting
    // a thread that is already running does nothing; a finished thread may be
    // started again.
    void Start();

    int Priority() const { return mPriority; }
    void SetPriority(int priority) { mPriority = priority; }

    ThreadState State() const;
    // True from Start until Run returns or the thread is killed.
    bool IsRunning() const { return mRunning; }

    // Inside the thread: gives way for at least ms milliseconds without
    // blocking the event loop. On another thread: that thread is not run again
    // before ms milliseconds have passed.
    void Sleep(int ms);
    // Inside the thread the suspension takes effect at once.
    void Suspend();
    void Resume();
    void Kill();

    // Waits (see fw::WaitUntil) until the thread is no longer running; false
    // when timeoutMs (if not negative) passed first or when called from the
    // thread itself.
    bool WaitUntilNotRunning(int timeoutMs = -1);

    // The thread running now; nullptr on the event loop and on OS threads.
    static Thread* Current();

    // The thread's work; the constructor's function is this member too.
    std::function<void()> OnRun;

private:
    friend class detail::Scheduler;
    friend void detail::YieldInThread(Thread* current);
    void Body();
    void SwitchOut();

    int mPriority = kDefaultPriority;
    bool mRunning = false;
    bool mSuspended = false;
    bool mKillRequested = false;
    std::int64_t mSleepUntilNs = 0;    // steady clock, nanoseconds
    std::int64_t mSliceEndNs = 0;
    std::uint32_t mYieldCalls = 0;
    bool mTestEveryYield = false;
    std::int64_t mWaitDeadlineNs = -1;  // -1: no deadline
    const std::function<bool()>* mWaitCondition = nullptr;
    std::uint64_t mRunId = 0;
    std::exception_ptr mError;
    std::unique_ptr<detail::FiberState> mFiber;
};

}  // namespace fw
