#pragma once

// Private to the framework core: the scheduler of cooperative threads.

#include "framework/core/FiberSwitch.h"
#include "framework/core/Thread.h"

#include <boost/context/fiber.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class QTimer;

namespace fw::detail {

std::int64_t NowNs();

// The C++ runtime's per-thread exception bookkeeping (the Itanium ABI's
// __cxa_eh_globals). Each fiber keeps its own copy, swapped in while it runs;
// otherwise a thread that yields inside a catch block would pop another
// thread's caught exception, and std::uncaught_exceptions() would count
// exceptions of other fibers.
struct ExceptionGlobals {
    void* caughtExceptions = nullptr;
    unsigned int uncaughtExceptions = 0;
};

struct FiberState {
    boost::context::fiber fiber;   // the thread's side, resumed by the scheduler
    boost::context::fiber caller;  // the scheduler's side, resumed by the thread
    ExceptionGlobals exceptionGlobals;
    StackBounds stack;        // the fiber's own
    StackBounds callerStack;  // the one it was last resumed from
    void* fakeStack = nullptr;
    bool entered = false;     // its function has started
};

// Who holds a lock: the running thread's run id, or kEventLoopHolder.
inline constexpr std::uint64_t kNoHolder = 0;
inline constexpr std::uint64_t kEventLoopHolder = 1;

class Scheduler {
public:
    static Scheduler& Instance();

    // Takes a started thread into the running set until its Run ends.
    void Add(std::shared_ptr<Thread> thread);

    // One turn: every ready thread runs once, highest priority first, then
    // exceptions that escaped threads go to the unhandled-exception handler.
    // Returns whether any thread ran. Does nothing inside a thread.
    bool RunTurn();
    bool AnyReady() const;
    int RunningCount() const { return static_cast<int>(mThreads.size()); }

    static std::uint64_t CurrentHolder();

    // Something may have become ready: run a turn soon.
    void Wake();

    // Switches into the thread until it gives way or ends.
    void Switch(Thread& thread);

    // Kills every running thread (end of the application, test teardown).
    void KillAll();

    std::int64_t SliceNs(int priority) const;
    std::chrono::nanoseconds BaseSlice() const { return mBaseSlice; }
    void SetBaseSlice(std::chrono::nanoseconds slice) { mBaseSlice = slice; }

    // Inside a thread: gives way until condition() (or the deadline, -1 none).
    bool WaitInThread(Thread& thread, const std::function<bool()>& condition,
                      std::int64_t deadlineNs);
    // On the event loop: runs threads and events until condition().
    bool WaitOnEventLoop(const std::function<bool()>& condition, std::int64_t deadlineNs);

private:
    Scheduler() = default;
    bool IsReady(const Thread& thread, std::int64_t nowNs) const;
    void Finish(Thread& thread);
    void DeliverErrors();
    void Rearm();
    void Shutdown();
    void DestroyFiber(Thread& thread);
    static void ShutdownAtApplicationEnd();
    QTimer* EnsureTimer();

    std::vector<std::shared_ptr<Thread>> mThreads;
    std::vector<std::exception_ptr> mPendingErrors;
    std::chrono::nanoseconds mBaseSlice = std::chrono::milliseconds(5);
    QTimer* mTimer = nullptr;
    bool mInTurn = false;
    std::uint64_t mNextRunId = kEventLoopHolder + 1;
};

}  // namespace fw::detail
