#pragma once

#include <atomic>
#include <utility>

namespace plat::testing {

// The one shape of a test hook: it puts a value in a hook's slot for as long
// as it lives and the slot's previous value back when it goes, so a hook can
// never leak from one test into the next, and scopes nest. Each hook names
// its own subclass next to the code it steers (FoldersManagement::
// ExecutablePathOverride, VersionCheckClass::DefaultSiteOverride, ...); the
// slot itself stays private to that code.
template <typename T>
class ScopedHook {
public:
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;
    ~ScopedHook() { mSlot = std::move(mSaved); }

protected:
    ScopedHook(T& slot, T value) : mSlot(slot), mSaved(std::exchange(slot, std::move(value))) {}

private:
    T& mSlot;
    T mSaved;
};

// A slot read from more than one OS thread.
template <typename T>
class ScopedHook<std::atomic<T>> {
public:
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;
    ~ScopedHook() { mSlot.store(mSaved); }

protected:
    ScopedHook(std::atomic<T>& slot, T value) : mSlot(slot), mSaved(slot.exchange(value)) {}

private:
    std::atomic<T>& mSlot;
    T mSaved;
};

}  // namespace plat::testing
