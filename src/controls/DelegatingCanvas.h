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
// Subclasses handle OpenEvent, ActivateEvent and DeactivateEvent (whose
// defaults call OnOpen, OnActivate and OnDeactivate, so a window may wire
// them instead); the framework's Open belongs to this class.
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

    // Called by the window: sets isActive and raises ActivateEvent.
    virtual void Activate();
    // Called by the window: with AutoDeactivate on, clears isActive and
    // raises DeactivateEvent; otherwise does nothing.
    virtual void Deactivate();

    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;

protected:
    void Open() final;

    virtual void OpenEvent() {
        if (OnOpen) OnOpen();
    }
    virtual void ActivateEvent() {
        if (OnActivate) OnActivate();
    }
    virtual void DeactivateEvent() {
        if (OnDeactivate) OnDeactivate();
    }

private:
    bool mActive = true;
    bool mAutoDeactivate = true;
    DelegatedWindow* mRegisteredWith = nullptr;
    fw::LifeWatch mRegisteredWindowLife;
};
