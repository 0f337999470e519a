#include "controls/DelegatedWindow.h"

#include "framework/core/Yield.h"

DelegatedWindow::DelegatedWindow(Kind kind) : MenuWindow(kind) {}

DelegatedWindow::~DelegatedWindow() = default;

void DelegatedWindow::addActivationDelegates(const ActivateDelegation::activationDelegateHandler& activate,
                                             const ActivateDelegation::deactivationDelegateHandler& deactivate) {
    if (activate.IsNil() || deactivate.IsNil()) return;
    activationHandlers.push_back(activate);
    deactivationHandlers.push_back(deactivate);
}

void DelegatedWindow::removeActivationDelegates(const ActivateDelegation::activationDelegateHandler& activate,
                                                const ActivateDelegation::deactivationDelegateHandler& deactivate) {
    if (activate.IsNil() || deactivate.IsNil()) return;
    for (auto i = static_cast<std::ptrdiff_t>(activationHandlers.size()) - 1; i >= 0; --i) {
        if (activationHandlers[static_cast<std::size_t>(i)] == activate) {
            activationHandlers.erase(activationHandlers.begin() + i);
            deactivationHandlers.erase(deactivationHandlers.begin() + i);
        }
        fw::Yield();
    }
}

// The size is asked again on every pass, so a delegate added by another one
// runs in the same pass. Each call works on a copy: a delegate may remove
// itself (its canvas going away) without pulling the callable from under us.
void DelegatedWindow::Activate() {
    for (std::size_t i = 0; i < activationHandlers.size(); ++i) {
        const ActivateDelegation::activationDelegateHandler handler = activationHandlers[i];
        handler();
        fw::Yield();
    }
    ActivateEvent();
}

void DelegatedWindow::Deactivate() {
    for (std::size_t i = 0; i < deactivationHandlers.size(); ++i) {
        const ActivateDelegation::deactivationDelegateHandler handler = deactivationHandlers[i];
        handler();
        fw::Yield();
    }
    DeactivateEvent();
}
