/*
 * Ties a canvas to its DelegatedWindow's activation. The framework's open handler is routed to
 * Open, which registers bound Activate and Deactivate delegates with the window and keeps a watch
 * on the window's lifetime. The destructor removes the same pair, but only while that window is
 * still alive.
 */
#include "controls/DelegatingCanvas.h"

#include "controls/DelegatedWindow.h"

DelegatingCanvas::DelegatingCanvas(fw::Window& window, fw::Control* container) : fw::Canvas(window, container) {
    // Registration happens here, before the user's OnOpen is raised.
    fw::Canvas::OnOpen = [this] { Open(); };
}

// The window would otherwise go on calling a canvas that no longer exists;
// a window already gone needs no telling.
DelegatingCanvas::~DelegatingCanvas() {
    if (mRegisteredWith != nullptr && mRegisteredWindowLife.Alive()) {
        // Freshly bound delegates find the registered ones, because delegates compare equal by
        // object and method rather than by their callables.
        mRegisteredWith->removeActivationDelegates(
            ActivateDelegation::Delegate::Bind<DelegatingCanvas>(*this, &DelegatingCanvas::Activate),
            ActivateDelegation::Delegate::Bind<DelegatingCanvas>(*this, &DelegatingCanvas::Deactivate));
    }
}

void DelegatingCanvas::Open() {
    auto* window = dynamic_cast<DelegatedWindow*>(&ParentWindow());
    if (window != nullptr && mAutoDeactivate) {
        window->addActivationDelegates(
            ActivateDelegation::Delegate::Bind<DelegatingCanvas>(*this, &DelegatingCanvas::Activate),
            ActivateDelegation::Delegate::Bind<DelegatingCanvas>(*this, &DelegatingCanvas::Deactivate));
        mRegisteredWith = window;
        mRegisteredWindowLife = window->Life();
    } else {
        // Nothing will ever activate this canvas, so it is marked active here; this also undoes a
        // setIsActive(false) made before opening.
        mActive = true;
    }
    fw::Raise(OnOpen);
}

void DelegatingCanvas::Activate() {
    mActive = true;
    fw::Raise(OnActivate);
}

void DelegatingCanvas::Deactivate() {
    // AutoDeactivate may have been turned off after registering; the window still calls this, but
    // the canvas stays active.
    if (!mAutoDeactivate) return;
    mActive = false;
    fw::Raise(OnDeactivate);
}
