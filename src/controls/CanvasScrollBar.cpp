#include "controls/CanvasScrollBar.h"

#include "controls/ScrollableCanvas.h"

CanvasScrollBar::CanvasScrollBar(fw::Window& window, fw::Control* container) : fw::ScrollBar(window, container) {
    fw::ScrollBar::OnClosing = [this] { Closing(); };
    fw::ScrollBar::OnValueChanged = [this] { ValueChanged(); };
}

// A canvas that outlives its bar must not reach for it afterwards.
CanvasScrollBar::~CanvasScrollBar() {
    if (mCanvas != nullptr) mCanvas->ForgetScrollBar(this);
}

void CanvasScrollBar::LinkTo(bool vertical, ScrollableCanvas* canvas) {
    mCanvas = canvas;
    mIsVertical = vertical;
}

// The bar may go any time after it has closed: the canvas lets go of it now,
// as the bar can no longer tell it when it goes.
void CanvasScrollBar::Closing() {
    if (mCanvas != nullptr) mCanvas->ForgetScrollBar(this);
    mCanvas = nullptr;
}

void CanvasScrollBar::ValueChanged() {
    if (mCanvas != nullptr) {
        if (mIsVertical) {
            mCanvas->ScrollVerticalTo(Value());
        } else {
            mCanvas->ScrollHorizontalTo(Value());
        }
    }
    fw::Raise(OnValueChanged);
}
