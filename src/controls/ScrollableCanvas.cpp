#include "controls/ScrollableCanvas.h"

#include "framework/ui/Window.h"

#include <QApplication>

#include <algorithm>

ScrollableCanvas::ScrollableCanvas(fw::Window& window, fw::Control* container) : fw::Canvas(window, container) {}

ScrollableCanvas::~ScrollableCanvas() {
    for (CanvasScrollBar* bar : {hScrollBar, vScrollBar}) {
        if (bar != nullptr && bar->mCanvas == this) bar->mCanvas = nullptr;
    }
}

void ScrollableCanvas::ForgetScrollBar(const CanvasScrollBar* bar) {
    if (hScrollBar == bar) hScrollBar = nullptr;
    if (vScrollBar == bar) vScrollBar = nullptr;
}

void ScrollableCanvas::Open() {
    ResetScroll();
    OpenEvent();
    if (hScrollBar != nullptr) {
        hScrollBar->LinkTo(false, this);
        hScrollBar->SetLocks(LockLeft(), hScrollBar->LockTop(), hScrollBar->LockRight(), LockBottom());
    }
    if (vScrollBar != nullptr) {
        vScrollBar->LinkTo(true, this);
        vScrollBar->SetLocks(vScrollBar->LockLeft(), LockTop(), LockRight(), vScrollBar->LockBottom());
    }
    ResetScrollBars();
    if (hScrollBar != nullptr) ScrollHorizontalTo(hScrollBar->Value());
    if (vScrollBar != nullptr) ScrollVerticalTo(vScrollBar->Value());
}

void ScrollableCanvas::ResetScroll() {
    scTop = 0;
    scLeft = 0;
    scWidth = Width();
    scHeight = Height();
}

void ScrollableCanvas::ResetScrollBars() {
    if (vScrollBar != nullptr) {
        if (scHeight > Height()) {
            vScrollBar->SetPageStep(std::min(scHeight - Height(), Height()));
            vScrollBar->SetMaximum(scHeight - Height());
        } else {
            scTop = 0;
            vScrollBar->SetMaximum(0);
        }
        if (HideScrollBars) {
            if (vScrollBar->Maximum() < 1 && vScrollBar->Visible()) {
                vScrollBar->SetVisible(false);
                SetWidth(Width() + vScrollBar->Width() - 1);
            } else if (vScrollBar->Maximum() >= 1 && !vScrollBar->Visible()) {
                vScrollBar->SetVisible(true);
                SetWidth(Width() - (vScrollBar->Width() - 1));
            }
        }
    }
    if (hScrollBar != nullptr) {
        if (scWidth > Width()) {
            hScrollBar->SetPageStep(std::min(scWidth - Width(), Width()));
            hScrollBar->SetMaximum(scWidth - Width());
        } else {
            scLeft = 0;
            hScrollBar->SetMaximum(0);
        }
        if (HideScrollBars) {
            if (hScrollBar->Maximum() < 1 && hScrollBar->Visible()) {
                hScrollBar->SetVisible(false);
                SetHeight(Height() + hScrollBar->Height() - 1);
            } else if (hScrollBar->Maximum() >= 1 && !hScrollBar->Visible()) {
                hScrollBar->SetVisible(true);
                SetHeight(Height() - (hScrollBar->Height() - 1));
            }
        }
    }
    if (vScrollBar != nullptr) {
        vScrollBar->SetBounds(Left() + Width(), Top() - 1, vScrollBar->Width(), Height() + 2);
    }
    if (hScrollBar != nullptr) {
        hScrollBar->SetBounds(Left() - 1, Top() + Height(), Width() + 2, hScrollBar->Height());
        if (vScrollBar != nullptr) vScrollBar->Invalidate();
        hScrollBar->Invalidate();
    }
}

void ScrollableCanvas::ScrollVerticalTo(int position) {
    const int d = -scTop - position;
    fw::Canvas::Scroll(0, d);
    scTop += d;
    Scroll();
    Invalidate();
}

void ScrollableCanvas::ScrollHorizontalTo(int position) {
    const int d = -scLeft - position;
    fw::Canvas::Scroll(d, 0);
    scLeft += d;
    Scroll();
    Invalidate();
}

void ScrollableCanvas::Resize() {
    if (!Resized()) ResetScrollBars();
}

// The framework counts the wheel in notches; the bars count pixels (an arrow
// click moves one). A notch scrolls the desktop's number of lines of text.
int ScrollableCanvas::WheelStepPixels() const {
    const int lines = std::max(1, QApplication::wheelScrollLines());
    return lines * std::max(1, ParentWindow().MeasuringGraphics().TextHeight());
}

bool ScrollableCanvas::MouseWheel(int, int, int deltaX, int deltaY) {
    const int step = WheelStepPixels();
    ScrollByWheel(deltaX * step, deltaY * step);
    return true;
}

void ScrollableCanvas::ScrollByWheel(int deltaX, int deltaY) {
    if (vScrollBar != nullptr && vScrollBar->Maximum() > 0) {
        vScrollBar->SetValue(std::max(0, vScrollBar->Value() + deltaY));
    } else if (hScrollBar != nullptr && hScrollBar->Maximum() > 0) {
        hScrollBar->SetValue(std::max(0, hScrollBar->Value() + deltaX));
    }
}
