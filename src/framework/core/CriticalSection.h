#pragma once

#include <cstdint>

namespace fw {

// A lock between cooperative threads and the event loop. Its holder (a thread,
// or the event loop itself) may enter again; it is free once the holder has
// left as often as it entered. Anyone else waits in Enter (see fw::WaitUntil):
// a thread gives way, the event loop runs threads and events meanwhile.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    // Enters when free or already held by the caller; never waits.
    bool TryEnter();
    // Leaving a section the caller does not hold is ignored with a warning.
    void Leave();

    bool IsHeld() const { return mCount > 0; }
    // How often the holder has entered.
    int EntryCount() const { return mCount; }

private:
    std::uint64_t mHolder = 0;
    int mCount = 0;
};

// Enters on construction and leaves on destruction, so the section is left
// on every path out of the scope: returns, exceptions and Kill.
class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(CriticalSection& section) : mSection(section) { mSection.Enter(); }
    ~CriticalSectionGuard() { mSection.Leave(); }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    CriticalSection& mSection;
};

}  // namespace fw
