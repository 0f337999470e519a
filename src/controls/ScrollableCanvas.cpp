/*
 * Scrolls a canvas over larger content by keeping two offsets, scLeft and scTop, and sizing up to
 * two linked scroll bars. The constructor routes the framework's Open and MouseWheel to private
 * handlers. Open first resets the offsets, then raises OnOpen so the owner can hand over the bars,
 * then links each bar and ties it to the canvas's edges. ResetScrollBars then sets each bar's
 * range and place, and the bars' current values are applied. The wheel only changes a bar's value.
 */
#include "controls/ScrollableCanvas.h"

#include "framework/ui/Window.h"

#include <QApplication>

#include <algorithm>
#include <functional>

ScrollableCanvas::ScrollableCanvas(fw::Window& window, fw::Control* container) : fw::Canvas(window, container) {
    fw::Canvas::OnOpen = [this] { Open(); };
    fw::Canvas::OnMouseWheel = [this](int x, int y, int deltaX, int deltaY) {
        return MouseWheel(x, y, deltaX, deltaY);
    };
}

ScrollableCanvas::~ScrollableCanvas() = default;

// Both fields are checked, so a bar held in both is cleared from both.
void ScrollableCanvas::ForgetScrollBar(const CanvasScrollBar* bar) {
    if (hScrollBar == bar) hScrollBar = nullptr;
    if (vScrollBar == bar) vScrollBar = nullptr;
}

void ScrollableCanvas::Open() {
    // The reset comes before OnOpen, so scWidth and scHeight the owner sets there are the sizes
    // that ResetScrollBars measures.
    ResetScroll();
    fw::Raise(OnOpen);
    if (hScrollBar != nullptr) {
        hScrollBar->LinkTo(false, this);
        // The horizontal bar takes the canvas's left and bottom locks and keeps its own top and
        // right ones.
        hScrollBar->SetLocks(LockLeft(), hScrollBar->LockTop(), hScrollBar->LockRight(), LockBottom());
    }
    if (vScrollBar != nullptr) {
        vScrollBar->LinkTo(true, this);
        vScrollBar->SetLocks(vScrollBar->LockLeft(), LockTop(), LockRight(), vScrollBar->LockBottom());
    }
    ResetScrollBars();
    // The bars may already hold values, so the content is moved to match them.
    if (hScrollBar != nullptr) ScrollHorizontalTo(hScrollBar->Value());
    if (vScrollBar != nullptr) ScrollVerticalTo(vScrollBar->Value());
}

void ScrollableCanvas::ResetScroll() {
    scTop = 0;
    scLeft = 0;
    scWidth = Width();
    scHeight = Height();
}

namespace {

// One bar's range from the content and view lengths along its axis. With
// hiding, a bar with nothing to scroll goes and gives its room to the canvas
// (grow by its thickness less the shared pixel), and comes back taking it.
void ResetAxis(CanvasScrollBar& bar, int content, int view, int& offset, bool hide, int thickness,
               const std::function<void(int)>& grow) {
    if (content > view) {
        // For content 1000 and view 300 the maximum is 700 and the page step 300. For content 400
        // the maximum is 100 and the page step 100, so a page never passes the end.
        bar.SetPageStep(std::min(content - view, view));
        bar.SetMaximum(content - view);
    } else {
        // The content fits, so the offset goes back to 0 without a Scroll call.
        offset = 0;
        bar.SetMaximum(0);
    }
    if (!hide) return;
    if (bar.Maximum() < 1 && bar.Visible()) {
        bar.SetVisible(false);
        // For a bar 16 pixels thick the canvas grows by 15.
        grow(thickness - 1);
    } else if (bar.Maximum() >= 1 && !bar.Visible()) {
        bar.SetVisible(true);
        grow(-(thickness - 1));
    }
}

}  // namespace

void ScrollableCanvas::ResetScrollBars() {
    if (vScrollBar != nullptr) {
        // The vertical axis goes first: hiding or showing that bar changes Width(), which the
        // horizontal axis then reads as its view.
        ResetAxis(*vScrollBar, scHeight, Height(), scTop, HideScrollBars, vScrollBar->Width(),
                  [this](int d) { SetWidth(Width() + d); });
    }
    if (hScrollBar != nullptr) {
        ResetAxis(*hScrollBar, scWidth, Width(), scLeft, HideScrollBars, hScrollBar->Height(),
                  [this](int d) { SetHeight(Height() + d); });
    }
    if (vScrollBar != nullptr) {
        // For a canvas at top 10 and height 200, the bar sits at 9 with height 202.
        vScrollBar->SetBounds(Left() + Width(), Top() - 1, vScrollBar->Width(), Height() + 2);
    }
    if (hScrollBar != nullptr) {
        hScrollBar->SetBounds(Left() - 1, Top() + Height(), Width() + 2, hScrollBar->Height());
        if (vScrollBar != nullptr) vScrollBar->Invalidate();
        hScrollBar->Invalidate();
    }
}

void ScrollableCanvas::ScrollVerticalTo(int position) {
    // At position 50 scTop is -50, so moving to 80 gives d = 50 - 80 = -30, and scTop ends at -80.
    const int d = -scTop - position;
    fw::Canvas::Scroll(0, d);
    scTop += d;
    fw::Raise(OnScroll);
    Invalidate();
}

void ScrollableCanvas::ScrollHorizontalTo(int position) {
    const int d = -scLeft - position;
    fw::Canvas::Scroll(d, 0);
    scLeft += d;
    fw::Raise(OnScroll);
    Invalidate();
}

void ScrollableCanvas::Resize() {
    // If OnResized answers true, the bars are left as they are.
    if (!fw::Raise(OnResized)) ResetScrollBars();
}

// The framework counts the wheel in notches; the bars count pixels (an arrow
// click moves one). A notch scrolls the desktop's number of lines of text.
int ScrollableCanvas::WheelStepPixels() const {
    const int lines = std::max(1, QApplication::wheelScrollLines());
    // With 3 lines and text 16 pixels high, one notch scrolls 48 pixels; each factor is at least
    // 1.
    return lines * std::max(1, ParentWindow().MeasuringGraphics().TextHeight());
}

bool ScrollableCanvas::MouseWheel(int, int, int deltaX, int deltaY) {
    const int step = WheelStepPixels();
    // Answers true whether or not a bar moved.
    ScrollByWheel(deltaX * step, deltaY * step);
    return true;
}

void ScrollableCanvas::ScrollByWheel(int deltaX, int deltaY) {
    if (vScrollBar != nullptr && vScrollBar->Maximum() > 0) {
        // Only the lower end is clamped here. While the vertical bar has a range, any horizontal
        // delta is dropped.
        vScrollBar->SetValue(std::max(0, vScrollBar->Value() + deltaY));
    } else if (hScrollBar != nullptr && hScrollBar->Maximum() > 0) {
        hScrollBar->SetValue(std::max(0, hScrollBar->Value() + deltaX));
    }
}
