#pragma once

#include "controls/MenuWindow.h"
#include "framework/core/Lifetime.h"

#include <array>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <vector>

namespace ActivateDelegation {

// A callback without arguments bound to one method of one object. Two
// delegates are equal when they call the same method of the same object, so
// a registration can be found again. A default-made delegate is nil.
class Delegate {
public:
    Delegate() = default;

    template <typename T>
    static Delegate Bind(T& object, void (T::*method)()) {
        static_assert(sizeof(method) <= sizeof(MethodBytes), "member pointer too large");
        Delegate d;
        d.mObject = &object;
        d.mMethodType = &typeid(method);
        std::memcpy(d.mMethod.data(), &method, sizeof(method));
        d.mCall = [&object, method] { (object.*method)(); };
        return d;
    }

    bool IsNil() const { return !mCall; }
    explicit operator bool() const { return !IsNil(); }
    void operator()() const { mCall(); }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        if (a.IsNil() || b.IsNil()) return a.IsNil() && b.IsNil();
        return a.mObject == b.mObject && *a.mMethodType == *b.mMethodType && a.mMethod == b.mMethod;
    }

private:
    using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;

    const void* mObject = nullptr;
    const std::type_info* mMethodType = nullptr;
    MethodBytes mMethod{};
    std::function<void()> mCall;
};

using activationDelegateHandler = Delegate;
using deactivationDelegateHandler = Delegate;

}  // namespace ActivateDelegation

// A window that tells the controls registered with it when it becomes active
// or inactive, before its own subclass hears of it: the canvases draw their
// active or inactive look first (see DelegatingCanvas).
//
// It is a menu window: listed in the Window menu while open.
//
// Subclasses handle ActivateEvent and DeactivateEvent; Activate and
// Deactivate themselves belong to this class.
class DelegatedWindow : public MenuWindow {
public:
    explicit DelegatedWindow(Kind kind = Kind::Document);
    ~DelegatedWindow() override;

    // Adds the pair when neither is nil; a pair added twice is called twice.
    void addActivationDelegates(const ActivateDelegation::activationDelegateHandler& activate,
                                const ActivateDelegation::deactivationDelegateHandler& deactivate);
    // Removes every pair whose activation delegate equals activate (the
    // deactivation delegate is only checked for nil).
    void removeActivationDelegates(const ActivateDelegation::activationDelegateHandler& activate,
                                   const ActivateDelegation::deactivationDelegateHandler& deactivate);

    int DelegateCount() const { return static_cast<int>(activationHandlers.size()); }

    // Registered controls keep this so they never reach back into a window
    // that has gone (its own controls may outlive this part of it).
    fw::LifeWatch Life() const { return mLife.Watch(); }

protected:
    void Activate() final;
    void Deactivate() final;

    // Raised after every delegate has run.
    virtual void ActivateEvent() {}
    virtual void DeactivateEvent() {}

private:
    // Parallel: entry i of both was added by the same call.
    std::vector<ActivateDelegation::activationDelegateHandler> activationHandlers;
    std::vector<ActivateDelegation::deactivationDelegateHandler> deactivationHandlers;
    fw::Lifetime mLife;
};
