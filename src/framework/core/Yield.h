#pragma once

#include <functional>

namespace fw {

class Thread;

namespace detail {
// The framework thread running on this OS thread, or nullptr on the event loop.
extern thread_local constinit Thread* tCurrentThread;
void YieldInThread(Thread* current);
}  // namespace detail

// Cooperative yield. Inside a framework thread it switches to other ready
// threads and the event loop once the thread's time slice is spent; the code
// yields per byte and per pixel, so the test is inline and reads the clock
// only every few calls. On the event loop it does nothing: code that yields
// this finely runs in the middle of handlers that are not ready for other
// handlers to run inside them.
inline void Yield() {
    if (Thread* current = detail::tCurrentThread) detail::YieldInThread(current);
}

// A yield for long work that runs on the event loop and is ready for any
// handler of the program to run meanwhile (a pass over every item, say).
// Inside a framework thread it is Yield(). On the event loop, once a short
// slice has passed since its last turn, it runs the ready threads and
// processes pending events (input, timers, painting), so the window keeps
// drawing and answering; inside a NoEventProcessingScope it runs the threads
// only. On any other OS thread it does nothing. The caller must hold its own
// state together across the call: anything may have changed when it returns.
void YieldToEventLoop();

// Waits until condition() is true, or until timeoutMs have passed when it is
// not negative; returns whether the condition became true.
// Inside a thread the thread gives way until the condition holds; the
// scheduler checks the condition between turns (on the event-loop side, so it
// must not depend on Thread::Current() and must not throw).
// On the event loop, ready threads run and events are processed in a local
// loop until the wait is over (only threads run inside a
// NoEventProcessingScope).
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = -1);

// While one of these lives, waits on the event loop run threads but process no
// events. Paint handlers hold one: processing events while painting would
// re-enter the widget being painted.
class NoEventProcessingScope {
public:
    NoEventProcessingScope();
    ~NoEventProcessingScope();
    NoEventProcessingScope(const NoEventProcessingScope&) = delete;
    NoEventProcessingScope& operator=(const NoEventProcessingScope&) = delete;

    static bool Active();
};

}  // namespace fw
