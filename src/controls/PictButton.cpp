/*
 * Turns the canvas's mouse, key, paint and accessibility events into a picture push button. Clicks
 * and keys move state among Idle, Up and Pressed through SetState, which redraws. Paint picks a
 * look from state and Enabled, and DrawLook centres the picture drawIcon picks. Open must run
 * before painting: it fills in the plain, pressed and disabled pictures the owner left unset.
 */
#include "controls/PictButton.h"

#include "framework/ui/Accessible.h"

#include <algorithm>

namespace {
const QColor kCaptionColour(0, 0, 0);
const QColor kDisabledCaptionColour(125, 125, 125);
}  // namespace

PictButton::PictButton(fw::Window& window, fw::Control* container) : DelegatingCanvas(window, container) {
    DelegatingCanvas::OnOpen = [this] { Open(); };
    fw::Canvas::OnMouseDown = [this](int x, int y) { return MouseDown(x, y); };
    fw::Canvas::OnMouseDrag = [this](int x, int y) { MouseDrag(x, y); };
    fw::Canvas::OnMouseUp = [this](int x, int y) { MouseUp(x, y); };
    fw::Canvas::OnPaint = [this](fw::Graphics& g) { Paint(g); };
    fw::Canvas::OnKeyDown = [this](const QString& key) { return KeyDown(key); };
    Widget()->setFocusPolicy(Qt::TabFocus);
}

void PictButton::Open() {
    state = Idle;
    fw::Raise(OnOpen);
    // The owner's OnOpen runs first so its pictures are kept; icon, at least 1 by 1, must exist
    // before Derive reads it.
    if (!icon) icon = fw::Picture::CreateAtScreenDepth(std::max(Width(), 1), std::max(Height(), 1), PixelRatio());
    if (!iconDown) iconDown = Derive(QColor(0, 0, 0), 135);
    if (!iconDisabled) iconDisabled = Derive(QColor(255, 255, 255), 150);
}

// icon with colour laid over it at (255 - grey) / 255 strength.
fw::PicturePtr PictButton::Derive(const QColor& colour, int grey) {
    const qreal ratio = icon->DevicePixelRatio();
    fw::PicturePtr derived = fw::Picture::CreateAtScreenDepth(icon->Width(), icon->Height(), ratio);
    derived->Graphics().DrawPicture(icon, 0, 0);
    transPict = fw::Picture::CreateAtScreenDepth(derived->Width(), derived->Height(), ratio);
    fw::Graphics fill = transPict->Graphics();
    fill.SetForeColor(colour);
    fill.FillRect(0, 0, transPict->Width(), transPict->Height());
    fw::Graphics maskFill = transPict->Mask()->Graphics();
    // Grey 135 lays black at (255 - 135) / 255, about 47 %, for the pressed look; 150 lays white
    // at about 41 % for the disabled one.
    maskFill.SetForeColor(QColor(grey, grey, grey));
    maskFill.FillRect(0, 0, transPict->Width(), transPict->Height());
    derived->Graphics().DrawPicture(transPict, 0, 0);
    return derived;
}

// Strict bounds: x or y of 0, or exactly Width() or Height(), count as outside.
bool PictButton::Inside(int x, int y) const { return x > 0 && x < Width() && y > 0 && y < Height(); }

void PictButton::SetState(int newState) {
    state = newState;
    Refresh();
}

bool PictButton::MouseDown(int, int) {
    SetState(Pressed);
    return true;
}

void PictButton::MouseDrag(int x, int y) {
    // Only Up and Pressed trade places as the pointer leaves and returns; a drag in Idle changes
    // nothing.
    if (Inside(x, y) && state == Up) {
        SetState(Pressed);
    } else if (!Inside(x, y) && state == Pressed) {
        SetState(Up);
    }
}

// Action comes first, so the button still looks pressed while its handler
// runs (a dialog it opens, say).
void PictButton::MouseUp(int x, int y) {
    // Released inside, the button settles in Up, which paints the normal look; outside, in Idle.
    if (Inside(x, y)) {
        fw::Raise(OnAction);
        SetState(Up);
    } else {
        SetState(Idle);
    }
}

// The key presses as a click does: the pressed look while Action runs. Held
// down, it presses once: its repeats reach no window.
bool PictButton::KeyDown(const QString& key) {
    // Other keys, or keys without focus, pass on; a press key on a disabled or hidden button is
    // swallowed without acting.
    if (!IsPressKey(key) || !KeyboardFocused()) return false;
    if (!Enabled() || !IsShowing()) return true;
    SetState(Pressed);
    fw::Raise(OnAction);
    SetState(Idle);
    return true;
}

void PictButton::Paint(fw::Graphics& g) {
    // Up and Pressed are checked before Enabled; the disabled picture still comes from drawIcon.
    if (state == Up) {
        up(g);
    } else if (state == Pressed) {
        down(g);
    } else if (Enabled()) {
        normal(g);
    } else {
        Disabled(g);
    }
}

void PictButton::normal(fw::Graphics& g) { DrawLook(g, {false, kCaptionColour}); }

void PictButton::up(fw::Graphics& g) { normal(g); }

void PictButton::down(fw::Graphics& g) { DrawLook(g, {true, kCaptionColour}); }

void PictButton::Disabled(fw::Graphics& g) { DrawLook(g, {false, kDisabledCaptionColour}); }

void PictButton::DrawLook(fw::Graphics& g, const Look& look) {
    const fw::PicturePtr picture = drawIcon();
    transPict = picture;
    // With no picture nothing is drawn, not even the background.
    if (!picture) return;
    const int w = Width();
    const int h = Height();
    const int x = std::max(0, (w - picture->Width()) / 2);
    int y = std::max(0, (h - picture->Height()) / 2);
    drawPattern(g);
    if (!Caption.isEmpty()) {
        g.SetTextFont(QStringLiteral("SmallSystem"));
        g.SetTextSize(0);
        g.SetBold(look.bold);
        g.SetForeColor(look.captionColour);
        const int lineHeight = g.TextHeight();
        y = std::max(0, (h - lineHeight - picture->Height()) / 2);
        const int captionLeft = std::max(0, (w - g.StringWidth(Caption)) / 2);
        g.DrawString(Caption, captionLeft, h - lineHeight + g.TextAscent());
    }
    g.DrawPicture(picture, x, y);
    if (KeyboardFocused()) {
        // Round the picture, within the button.
        const int ringWidth = std::min(picture->Width(), w - x);
        const int ringHeight = std::min(picture->Height(), h - y);
        DrawFocusRing(g, x, y, ringWidth, ringHeight, std::min(ringWidth, ringHeight) / 2);
    }
}

fw::PicturePtr PictButton::drawIcon() {
    fw::PicturePtr picture;
    if (!Enabled()) {
        picture = iconDisabled;
    } else if (state == Pressed) {
        picture = iconDown;
    } else {
        picture = icon;
    }
    if (picture && mask) picture->Mask()->Graphics().DrawPicture(mask, 0, 0);
    return picture;
}

void PictButton::drawPattern(fw::Graphics& g) {
    if (!BackgroundColor) return;
    g.SetForeColor(*BackgroundColor);
    g.FillRect(0, 0, Width(), Height());
}

void PictButton::DescribeAccessible(fw::AccessibleFacts& facts) const {
    facts.role = QAccessible::PushButton;
    facts.name = Caption;
    facts.state.pressed = state == Pressed;
    // The press action is offered only while enabled; DoAccessibleAction also requires the button
    // to be showing.
    if (Enabled()) facts.actions << QAccessibleActionInterface::pressAction();
}

void PictButton::DoAccessibleAction(const QString& action) {
    if (action == QAccessibleActionInterface::pressAction() && Enabled() && IsShowing()) fw::Raise(OnAction);
}
