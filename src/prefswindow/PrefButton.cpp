/*
 * Implements the pane buttons. Each button routes its canvas events to its own handlers, and every
 * paint draws a picture that normal() builds anew. A mouse press, a press key and the
 * accessibility press action all lead to setSelected(true). That call deselects the window's other
 * PrefButtons before it raises Action. After the owner's OnOpen, Open checks that both pictures
 * were given, and otherwise ends the program.
 */
#include "prefswindow/PrefButton.h"

#include "framework/core/Application.h"
#include "framework/core/Locale.h"
#include "framework/ui/Accessible.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Window.h"

#include <QColor>

namespace {
const QColor kSelectedBackground(219, 219, 219);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
// Laid over a disabled button's shape: 130/255 of each pixel's opacity stays.
const QColor kDimmingMask(125, 125, 125);
constexpr int kCaptionSize = 11;
constexpr int kCaptionBaselineFromBottom = 5;
// "%1" stands for the button's name; two blanks before the last sentence.
VEILNEST_FIXED_TEXT(kMissingPictures,
                    "Button %1 is missing one or all of the following: Icon or IconMask and cannot be drawn.  "
                    "This app will now quit.")
}  // namespace

PrefButton::PrefButton(fw::Window& window, fw::Control* container) : fw::Canvas(window, container) {
    Widget()->setFocusPolicy(Qt::TabFocus);
    fw::Canvas::OnOpen = [this] { Open(); };
    fw::Canvas::OnKeyDown = [this](const QString& key) { return KeyDown(key); };
    fw::Canvas::OnMouseEnter = [this] { MouseEnter(); };
    fw::Canvas::OnMouseExit = [this] { MouseExit(); };
    fw::Canvas::OnMouseDown = [this](int x, int y) { return MouseDown(x, y); };
    fw::Canvas::OnPaint = [this](fw::Graphics& g) { Paint(g); };
}

void PrefButton::setSelected(bool value) {
    // Returning early means a repeated press on the selected button neither repaints it nor raises
    // Action again.
    if (value == mSelected) return;
    mSelected = value;
    Invalidate();
    AccessibleChanged(value ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    if (!value) return;
    // The count is read afresh each step: an Action elsewhere may add controls.
    const std::vector<fw::Control*>& controls = ParentWindow().Controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        auto* other = dynamic_cast<PrefButton*>(controls[i]);
        if (other != nullptr && other != this) other->setSelected(false);
    }
    // Raised only after the others are deselected, so Action's handler finds this button the only
    // selected PrefButton among the window's controls.
    fw::Raise(OnAction);
}

void PrefButton::Open() {
    fw::Raise(OnOpen);
    // Checked after OnOpen, because the owner assigns the pictures there.
    if (!Icon || !IconMask) MissingPictures();
}

void PrefButton::MissingPictures() {
    fw::Beep();
    fw::MsgBox(kMissingPictures().arg(Name()));
    // The program can't go on without its pictures: that is a failure, not
    // a normal end, for whoever started it.
    if (fw::Application* app = fw::Application::Instance()) app->Quit(1);
}

void PrefButton::MouseEnter() {
    // A disabled button leaves the pointer alone, both on enter and on exit.
    if (Enabled()) SetMouseCursor(mCursor);
}

void PrefButton::MouseExit() {
    if (Enabled()) SetMouseCursor(std::nullopt);
}

bool PrefButton::MouseDown(int, int) {
    setSelected(true);
    // Not tracked: selection happens on the press alone.
    return false;
}

bool PrefButton::KeyDown(const QString& key) {
    // A press key without the focus is passed on. With the focus, the key is reported as handled
    // even when the button is disabled.
    if (!IsPressKey(key) || !KeyboardFocused()) return false;
    if (Enabled()) setSelected(true);
    return true;
}

void PrefButton::Paint(fw::Graphics& g) {
    if (mSelected) {
        g.SetForeColor(kSelectedBackground);
        g.FillRect(0, 0, Width(), Height());
    }
    // The grey is filled first so that it shows around the icon and caption, where the picture's
    // mask is white and therefore clear.
    g.DrawPicture(normal(), 0, 0);
    if (KeyboardFocused()) DrawFocusRing(g, 1, 1, Width() - 2, Height() - 2, 8);
}

fw::PicturePtr PrefButton::normal() {
    const int w = Width();
    const int h = Height();
    const qreal ratio = PixelRatio();
    fw::PicturePtr a = fw::Picture::CreateAtScreenDepth(w, h, ratio);
    if (!a) return nullptr;
    // The mask starts all white, which is clear everywhere. The icon's mask and the caption, both
    // drawn in black, then make only those parts opaque.
    fw::Graphics shape = a->Mask()->Graphics();
    shape.SetForeColor(kWhite);
    shape.FillRect(0, 0, w, h);

    // Centred across, and in the height above the caption band.
    const int iconWidth = Icon ? Icon->Width() : 0;
    const int iconHeight = Icon ? Icon->Height() : 0;
    const int x = (w - iconWidth) / 2;
    // Worked example for an 80 × 50 button and a 32 × 32 icon: x = (80 - 32) / 2 = 24 and y = (50
    // - 15 - 32) / 2 = 1.
    const int y = (h - kCaptionBand - iconHeight) / 2;
    if (IconMask) shape.DrawPicture(IconMask, x, y);

    shape.SetForeColor(kBlack);
    shape.SetTextFont(QStringLiteral("System"));
    shape.SetTextSize(kCaptionSize);
    shape.SetBold(false);
    const int captionWidth = shape.StringWidth(caption);
    // The width is measured in the font just set, so the text is centred; its baseline lies inside
    // the caption band at the bottom.
    shape.DrawString(caption, (w - captionWidth) / 2, h - kCaptionBaselineFromBottom);

    fw::Graphics image = a->Graphics();
    image.SetForeColor(kBlack);
    // The image is black across the whole caption band, so the caption appears in black wherever
    // the mask lets the text through.
    image.FillRect(0, h - kCaptionBand, w, kCaptionBand);
    if (Icon) image.DrawPicture(Icon, x, y);

    // Dimming redraws the shape at reduced opacity. The old mask is drawn into b, whose own mask
    // keeps 130/255. The shape is cleared to white, and b is drawn over it. An opaque black pixel
    // comes out as grey 125, so it is 130/255 opaque; a white pixel stays clear. If b can't be
    // created, the button is drawn undimmed.
    if (!Enabled()) {
        if (fw::PicturePtr b = fw::Picture::CreateAtScreenDepth(w, h, ratio)) {
            fw::Graphics dim = b->Mask()->Graphics();
            dim.SetForeColor(kDimmingMask);
            dim.FillRect(0, 0, w, h);
            b->Graphics().DrawPicture(a->Mask(), 0, 0);
            shape.SetForeColor(kWhite);
            shape.FillRect(0, 0, w, h);
            shape.DrawPicture(b, 0, 0);
        }
    }
    return a;
}

void PrefButton::DescribeAccessible(fw::AccessibleFacts& facts) const {
    facts.role = QAccessible::PageTab;
    facts.name = caption;
    facts.state.selectable = true;
    facts.state.selected = mSelected;
    // DoAccessibleAction checks Enabled again and also requires the button to be showing, so a
    // press on a disabled or hidden button does nothing.
    if (Enabled()) facts.actions << QAccessibleActionInterface::pressAction();
}

void PrefButton::DoAccessibleAction(const QString& action) {
    if (action == QAccessibleActionInterface::pressAction() && Enabled() && IsShowing()) setSelected(true);
}
