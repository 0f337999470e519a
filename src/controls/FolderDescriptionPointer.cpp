// The preview's behaviour towards the pointer (hover, click, the drag out of
// the window) and its hide and show cross-fades.
#include "controls/FolderDescription.h"

#include "controls/IconOverlay.h"
#include "controls/NotifyTimer.h"
#include "controls/RectControlExtensions.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/DragTracker.h"
#include "framework/ui/Keyboard.h"
#include "framework/ui/Window.h"
#include "model/Veilnest.h"

#include <QWidget>

namespace {

// Runs a function when it goes out of scope, also when an exception passes.
template <typename F>
class Finally {
public:
    explicit Finally(F f) : mF(std::move(f)) {}
    ~Finally() { mF(); }
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    F mF;
};

}  // namespace

bool FolderDescription::isOver(int x, int y) const {
    if (!FolderImage || x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
    if (!FolderImage->HasMask()) return true;
    const fw::PicturePtr mask = FolderImage->Mask();
    const qreal ratio = mask->DevicePixelRatio();
    return (mask->Pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)) & 0xFFFFFFu) != 0xFFFFFFu;
}

void FolderDescription::MouseMove(int x, int y) {
    if (!mVeilnest) return;
    if (isOver(x, y)) {
        if (!Over) {
            Over = true;
            fw::Raise(OnMouseOver);
        }
    } else if (Over) {
        Over = false;
        fw::Raise(OnMouseOutside);
    }
}

bool FolderDescription::MouseDown(int x, int y) {
    if (!mVeilnest || !Over) return false;
    if (!mVeilnest->FolderVisible() && !fw::Keyboard::AsyncOptionKey()) return false;
    mouseclickedx = x;
    mouseclickedy = y;
    return true;
}

void FolderDescription::MouseDrag(int x, int y) { DragStep(x, y); }

void FolderDescription::MouseUp(int x, int y) { Drop(x, y); }

void FolderDescription::DragStep(int x, int y) {
    if (!FolderImage || !mVeilnest || !mVeilnest->FolderVisible()) return;
    if (!mDragged && (x != mouseclickedx || y != mouseclickedy)) StartDrag();
    if (mDragged && io) {
        io->SetLeft(x + RectControlExtensions::AbsoluteLeft(*this) - mouseclickedx);
        io->SetTop(y + RectControlExtensions::AbsoluteTop(*this) - mouseclickedy);
    }
}

void FolderDescription::StartDrag() {
    mDragged = true;
    mDraggedRecord = mVeilnest;
    io = std::make_unique<IconOverlay>(FolderImage, FolderImage->Mask(), RectControlExtensions::AbsoluteLeft(*this),
                                       RectControlExtensions::AbsoluteTop(*this));
    mLastCursor = MouseCursor();
    SetMouseCursor(fw::Cursors::ClosedHand());
    // Hidden, the control no longer gets the press's moves and release from
    // Qt; the tracker brings them wherever the pointer goes.
    mTracker = std::make_unique<fw::DragTracker>(
        Widget(), [this](int x, int y) { DragStep(x, y); }, [this](int x, int y) { Drop(x, y); });
    SetVisible(false);
}

void FolderDescription::Drop(int x, int y) {
    if (mTracker) mTracker->Stop();
    if (!mDragged) {
        if (isOver(x, y)) {
            fw::Raise(OnAction);
        } else {
            fw::Raise(OnMouseOutside);
        }
        return;
    }

    // The preview comes back, with its cursor, however the drop ends: also
    // when the window's handler of DraggedOut throws.
    Finally restore([this] {
        io.reset();
        mDragged = false;
        mDraggedRecord.reset();
        SetVisible(true);
        SetMouseCursor(mLastCursor);
    });
    const fw::Window& window = RectControlExtensions::pWindow(*this);
    const int inWindowX = x + RectControlExtensions::pLeft(*this);
    const int inWindowY = y + RectControlExtensions::pTop(*this);
    const bool outside =
        inWindowX > window.Width() || inWindowX < 0 || inWindowY > window.Height() || inWindowY < 0;
    if (!outside) {
        if (io) io->Close();
        return;
    }
    if (io) io->Poof();
    // The poof lets events run; when the window has meanwhile put another
    // record into the preview, the drag-out would remove that one instead.
    if (mVeilnest && mVeilnest == mDraggedRecord) fw::Raise(OnDraggedOut);
}

std::optional<QCursor> FolderDescription::MouseCursor() const {
    const QWidget* widget = Widget();
    if (widget == nullptr || !widget->testAttribute(Qt::WA_SetCursor)) return std::nullopt;
    return widget->cursor();
}

// The window calls these once the item has been hidden or shown on disk:
// from now on the item's own icon is the one of its new state, also for a
// redraw of the texts, which reads nothing from the record.
void FolderDescription::Hide() {
    if (!mVeilnest) return;
    mShownVisible = false;
    Animate(true);
}

void FolderDescription::Show() {
    if (!mVeilnest) return;
    mShownVisible = true;
    Animate(false);
}

void FolderDescription::Animate(bool hiding) {
    // A new timer replaces a running one, which gives no further step; the
    // new cross-fade goes on from the step the old one reached.
    AnimationTimer = std::make_unique<NotifyTimer>(this, QVariant(hiding));
    AnimationTimer->SetPeriod(kAnimationPeriod);
    AnimationTimer->SetMode(fw::Timer::ModeMultiple);
}

void FolderDescription::StopAnimation() {
    if (AnimationTimer) AnimationTimer->SetMode(fw::Timer::ModeOff);
    AnimationTimer.reset();
    frame = 0;
}

void FolderDescription::Notified(const QVariant& parameter) {
    if (!mVeilnest) return;
    const bool hiding = parameter.toBool();
    try {
        if (frame == 3) {
            frame = 0;
            MakePicture(hiding ? mVeilnest->FolderXImageDimmed : mVeilnest->FolderXImage);
            StopAnimation();
            Invalidate();
            fw::Raise(OnAnimationComplete);
            return;
        }
        const int n = hiding ? 2 - frame : frame;
        MakePicture(TransitionImage(n));
        ++frame;
    } catch (...) {
        // A step that can't be drawn would fail again every 80 ms.
        StopAnimation();
        throw;
    }
    Invalidate();
}

fw::PicturePtr FolderDescription::TransitionImage(int n) const {
    const fw::PicturePtr p = mVeilnest ? mVeilnest->FolderXImage : nullptr;
    if (!p) return nullptr;
    const qreal ratio = p->DevicePixelRatio();
    fw::PicturePtr c = fw::Picture::CreateAtScreenDepth(p->Width(), p->Height(), ratio);
    fw::Graphics(*c).DrawPicture(p, 0, 0);
    fw::PicturePtr w = fw::Picture::Create(p->Width(), p->Height(), 32, ratio);
    const QRgb grey = n == 0 ? 0x7D7D7D : n == 1 ? 0x999999 : 0xDDDDDD;
    fw::Graphics washMask(*w->Mask());
    washMask.SetForeColor(grey);
    washMask.FillRect(0, 0, w->Width(), w->Height());
    fw::Graphics(*c).DrawPicture(w, 0, 0);
    fw::Graphics(*c->Mask()).DrawPicture(p->Mask(), 0, 0);
    return c;
}
