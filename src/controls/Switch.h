#pragma once

#include "controls/DelegatingCanvas.h"
#include "controls/NotificableInterface.h"
#include "controls/NotifyTimer.h"
#include "framework/core/Picture.h"

#include <QPointer>

#include <functional>
#include <memory>

// A two-position switch drawn from the bundle's switch pictures. A click (or
// Space once Tab has brought the focus to it) toggles it: no menu command
// hides or shows one item, so without the keys a user without a mouse could
// do neither; a change of position
// slides over one intermediate frame on a 50 ms timer; the owner may refuse a
// change from Action. It is dimmed, and takes no click or key, while its
// owner has disabled it or while its window is inactive; the window's
// activation leaves Enabled, the owner's state, alone.
//
// Events: MouseDown (OnMouseDown, on every press it receives; the answer is
// ignored), Action (OnAction: true refuses the change) and AnimationComplete
// (OnAnimationComplete, when a slide has ended); Closing, KeyDown (a key the
// switch did not take), GotFocus and LostFocus come after its own handling.
// The Open, Activate and Deactivate of DelegatingCanvas, Paint, MouseDrag
// and MouseUp belong to the switch. Assistive technology sees a check box,
// checked while on, that it may toggle as a click does.
class Switch : public DelegatingCanvas, public NotificableInterface {
public:
    static constexpr int kSlidePeriod = 50;

    explicit Switch(fw::Window& window, fw::Control* container = nullptr);
    ~Switch() override;

    bool Value() const { return mValue; }
    // Asks Action first; a refusal keeps the position. Acts whether the
    // switch is enabled or not.
    void SetValue(bool value);

    // While false (before the switch opens, or while the owner puts it into
    // a stored state) a new position shows at once, without the slide.
    bool doAnimation = false;

    // Sets Enabled (the owner's state) and redraws at once in the matching
    // look; nothing when the state is already b. Setting Enabled directly
    // leaves the look as it was.
    void Enable(bool b);

    bool IsSliding() const { return mAnimationTimer && mAnimationTimer->Mode() != fw::Timer::ModeOff; }
    // The picture drawn at the next paint (for tests and the owner's layout).
    fw::PicturePtr CurrentPicture() const { return ButtonPicture; }

    void Notified(const QVariant& parameter) override;

    std::function<bool(bool value)> OnAction;
    std::function<void()> OnAnimationComplete;
    std::function<bool(int x, int y)> OnMouseDown;
    std::function<void()> OnClosing;
    std::function<bool(const QString& key)> OnKeyDown;
    std::function<void()> OnGotFocus;
    std::function<void()> OnLostFocus;

protected:
    int pHeight() const;
    int pTop() const;

    // True from the start of a slide until its end.
    bool Animating = false;
    std::unique_ptr<NotifyTimer> mAnimationTimer;

private:
    enum { Released = 0, PressedOutside = 1, PressedInside = 2 };

    using DelegatingCanvas::OnActivate;
    using DelegatingCanvas::OnDeactivate;
    using DelegatingCanvas::OnMouseDrag;
    using DelegatingCanvas::OnMouseUp;
    using DelegatingCanvas::OnOpen;
    using DelegatingCanvas::OnPaint;

    void Open();
    void Closing();
    void Paint(fw::Graphics& g);
    bool MouseDown(int x, int y);
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);
    bool KeyDown(const QString& key);
    void GotFocus();
    void LostFocus();

    void DescribeAccessible(fw::AccessibleFacts& facts) const override;
    void DoAccessibleAction(const QString& action) override;

    void MakeButton();
    void Animate();
    void StopSlide();
    bool Inside(int x, int y) const;
    void DrawMissingPicture(fw::Graphics& g) const;

    // Whether the owner lets it be used and its window is active.
    bool Usable() const;
    void RedrawNow();

    class WidgetWatcher;
    QPointer<QObject> mWatcher;

    fw::PicturePtr ButtonPicture;
    bool mValue = false;
    int State = Released;
    int LastState = Released;
    // Ticks of the running slide: 0 before its intermediate frame, 1 after.
    int mFrame = 0;
};
