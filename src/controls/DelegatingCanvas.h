#pragma once

#include "framework/core/Lifetime.h"
#include "framework/ui/Canvas.h"

#include <functional>

class DelegatedWindow;

// A canvas that follows its window's activation. When it opens in a
// DelegatedWindow with AutoDeactivate on, it registers its Activate and
// Deactivate with the window, which calls them whenever it becomes active or
// inactive; anywhere else it simply counts as active.
//
// Events: Open (OnOpen, once the canvas has registered), Activate and
// Deactivate (OnActivate, OnDeactivate); the framework's Open belongs to
// this class.
class DelegatingCanvas : public fw::Canvas {
public:
    explicit DelegatingCanvas(fw::Window& window, fw::Control* container = nullptr);
    ~DelegatingCanvas() override;

    // Whether the canvas reacts to its window's deactivation. Read when the
    // canvas opens (to register) and again at every deactivation.
    bool AutoDeactivate() const { return mAutoDeactivate; }
    void SetAutoDeactivate(bool on) { mAutoDeactivate = on; }

    // Only stores: no redraw, no event.
    bool isActive() const { return mActive; }
    void setIsActive(bool active) { mActive = active; }

    // Called by the window: sets isActive and raises Activate.
    void Activate();
    // Called by the window: with AutoDeactivate on, clears isActive and
    // raises Deactivate; otherwise does nothing.
    void Deactivate();

    std::function<void()> OnOpen;
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;

private:
    void Open();

    bool mActive = true;
    bool mAutoDeactivate = true;
    DelegatedWindow* mRegisteredWith = nullptr;
    fw::LifeWatch mRegisteredWindowLife;
};
