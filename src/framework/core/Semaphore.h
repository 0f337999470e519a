#pragma once

namespace fw {

// A counting semaphore between cooperative threads and the event loop, named
// as the framework names it: Signal takes one unit (waiting while none is
// left, see fw::WaitUntil), Release gives one back.
class Semaphore {
public:
    explicit Semaphore(int count = 1) : mCount(count) {}
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal();
    // Takes a unit when one is left; never waits.
    bool TrySignal();
    void Release();

    int Count() const { return mCount; }

private:
    int mCount;
};

// Signals on construction and releases on destruction, so the unit comes back
// on every path out of the scope: returns, exceptions and Kill.
class SemaphoreGuard {
public:
    explicit SemaphoreGuard(Semaphore& semaphore) : mSemaphore(semaphore) { mSemaphore.Signal(); }
    ~SemaphoreGuard() { mSemaphore.Release(); }
    SemaphoreGuard(const SemaphoreGuard&) = delete;
    SemaphoreGuard& operator=(const SemaphoreGuard&) = delete;

private:
    Semaphore& mSemaphore;
};

}  // namespace fw
