#include "controls/Switch.h"

#include "framework/ui/Accessible.h"
#include "model/BundlePictures.h"
#include "model/GraphicModule.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>

// Watches the switch's widget for presses while the owner has disabled the
// switch, which Qt gives a disabled widget no handler for, yet MouseDown is
// raised for every press.
class Switch::WidgetWatcher : public QObject {
public:
    WidgetWatcher(Switch& owner) : QObject(owner.Widget()), mOwner(owner) {}
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!mOwner.Enabled()) {
                const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
                Guard([&] { mOwner.MouseDown(at.x(), at.y()); });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    Switch& mOwner;
};

Switch::Switch(fw::Window& window, fw::Control* container) : DelegatingCanvas(window, container) {
    SetBounds(0, 0, 93, 28);
    // Reached by Tab only: a click must not take the focus from the list.
    Widget()->setFocusPolicy(Qt::TabFocus);
    mWatcher = new WidgetWatcher(*this);
    Widget()->installEventFilter(mWatcher);
    DelegatingCanvas::OnOpen = [this] { Open(); };
    // The window's activation changes only the look and whether the switch
    // answers the mouse and keys now; Enabled stays the owner's, so a switch
    // it disabled stays so when the window comes back to the front.
    DelegatingCanvas::OnActivate = [this] { RedrawNow(); };
    DelegatingCanvas::OnDeactivate = [this] { RedrawNow(); };
    fw::Canvas::OnClosing = [this] { Closing(); };
    fw::Canvas::OnPaint = [this](fw::Graphics& g) { Paint(g); };
    fw::Canvas::OnMouseDown = [this](int x, int y) { return MouseDown(x, y); };
    fw::Canvas::OnMouseDrag = [this](int x, int y) { MouseDrag(x, y); };
    fw::Canvas::OnMouseUp = [this](int x, int y) { MouseUp(x, y); };
    fw::Canvas::OnKeyDown = [this](const QString& key) { return KeyDown(key); };
    fw::Canvas::OnGotFocus = [this] { GotFocus(); };
    fw::Canvas::OnLostFocus = [this] { LostFocus(); };
}

// The widget outlives this part of the control and loses the focus as it
// goes; the watcher must not hear of it.
Switch::~Switch() { delete mWatcher.data(); }

void Switch::Open() {
    mAnimationTimer = std::make_unique<NotifyTimer>(this, QVariant());
    mAnimationTimer->SetMode(fw::Timer::ModeOff);
    mAnimationTimer->SetPeriod(kSlidePeriod);
    MakeButton();
    doAnimation = true;
}

void Switch::RedrawNow() {
    MakeButton();
    Refresh();
}

bool Switch::Usable() const { return Enabled() && isActive(); }

void Switch::Closing() {
    StopSlide();
    fw::Raise(OnClosing);
}

void Switch::SetValue(bool value) {
    if (value == mValue) return;
    if (fw::Raise(OnAction, value)) {
        Invalidate();
        return;
    }
    if (doAnimation) {
        Animate();
    } else {
        // A jump ends a slide still under way, or its frames would follow the new position.
        StopSlide();
    }
    mValue = value;
    QAccessible::State checked;
    checked.checked = true;
    AccessibleStateChanged(checked);
    if (!doAnimation) {
        LastState = State - 1;
        Invalidate();
    }
}

void Switch::Enable(bool b) {
    if (Enabled() == b) return;
    SetEnabled(b);
    RedrawNow();
}

// A change during a slide starts it afresh, so its intermediate frame is the
// one of the newest position and one AnimationComplete ends it all.
void Switch::Animate() {
    if (!mAnimationTimer) return;
    mFrame = 0;
    // Until the intermediate frame the picture of the press stays; a paint
    // meanwhile must not jump ahead to the final one.
    Animating = true;
    mAnimationTimer->SetMode(fw::Timer::ModeMultiple);
}

void Switch::StopSlide() {
    if (mAnimationTimer) mAnimationTimer->SetMode(fw::Timer::ModeOff);
    mFrame = 0;
    Animating = false;
}

void Switch::Notified(const QVariant&) {
    if (mFrame == 0) {
        Animating = true;
        mFrame = 1;
        ButtonPicture = mValue ? switchmovefromright() : switchmovefromleft();
        Invalidate();
        return;
    }
    mFrame = 0;
    mAnimationTimer->SetMode(fw::Timer::ModeOff);
    Animating = false;
    LastState = State - 1;
    fw::Raise(OnAnimationComplete);
    Invalidate();
}

void Switch::MakeButton() {
    fw::PicturePtr picture;
    if (State == Released) {
        picture = mValue ? switchOn() : switchOff();
    } else {
        picture = mValue ? switchOnPressed() : switchOffPressed();
    }
    if (picture && !Usable()) picture = GraphicModule::DimPicture(picture);
    ButtonPicture = picture;
}

void Switch::Paint(fw::Graphics& g) {
    if (!Animating && LastState != State) {
        MakeButton();
        LastState = State;
    }
    if (ButtonPicture) {
        g.DrawPicture(ButtonPicture, 0, 0);
    } else {
        DrawMissingPicture(g);
    }
    // The focus ring follows only the keyboard's own Tab: a stray Space must
    // not hide an item.
    if (KeyboardFocused()) {
        const int w = ButtonPicture ? std::min(Width(), ButtonPicture->Width()) : Width();
        const int h = pHeight();
        DrawFocusRing(g, 0, 0, w, std::min(h, Height()), h);
    }
}

// Only when a picture of the bundle could not be loaded: a plain track with
// the knob on the side of the position, so the switch stays usable.
void Switch::DrawMissingPicture(fw::Graphics& g) const {
    const int w = Width();
    const int h = Height();
    g.SetForeColor(mValue ? QColor(58, 120, 215) : QColor(200, 200, 200));
    g.FillRoundRect(0, 0, w, h, h, h);
    g.SetForeColor(QColor(255, 255, 255));
    const int knob = std::max(h - 4, 1);
    g.FillOval(mValue ? w - knob - 2 : 2, 2, knob, knob);
}

int Switch::pHeight() const { return ButtonPicture ? ButtonPicture->Height() : Height(); }

int Switch::pTop() const { return ButtonPicture ? std::max(0, (Height() - ButtonPicture->Height()) / 2) : Top(); }

bool Switch::Inside(int x, int y) const { return x > 0 && x < Width() && y > 0 && y < Height(); }

bool Switch::MouseDown(int x, int y) {
    State = PressedInside;
    Invalidate();
    fw::Raise(OnMouseDown, x, y);
    if (Usable()) return true;
    State = Released;
    Invalidate();
    return false;
}

void Switch::MouseDrag(int x, int y) {
    const int before = State;
    if (!Inside(x, y) && State == PressedInside) State = PressedOutside;
    if (Inside(x, y) && State == PressedOutside) State = PressedInside;
    if (State != before) Invalidate();
}

// The release look is asked for again after Action: a handler that refused
// with a dialog has had the switch painted pressed meanwhile.
void Switch::MouseUp(int x, int y) {
    if (Inside(x, y)) {
        SetValue(!mValue);
    } else {
        Invalidate();
    }
    State = Released;
    Invalidate();
}

bool Switch::KeyDown(const QString& key) {
    if (key == QLatin1String(" ") && KeyboardFocused() && Usable()) {
        SetValue(!mValue);
        return true;
    }
    return fw::Raise(OnKeyDown, key);
}

void Switch::GotFocus() {
    Invalidate();
    fw::Raise(OnGotFocus);
}

void Switch::LostFocus() {
    Invalidate();
    fw::Raise(OnLostFocus);
}

void Switch::DescribeAccessible(fw::AccessibleFacts& facts) const {
    facts.role = QAccessible::CheckBox;
    facts.state.checkable = true;
    facts.state.checked = mValue;
    if (Usable()) facts.actions << QAccessibleActionInterface::toggleAction();
}

void Switch::DoAccessibleAction(const QString& action) {
    if (action == QAccessibleActionInterface::toggleAction() && Usable()) SetValue(!mValue);
}
