#include "controls/CanvasScrollBar.h"

#include "controls/ScrollableCanvas.h"

CanvasScrollBar::CanvasScrollBar(fw::Window& window, fw::Control* container) : fw::ScrollBar(window, container) {
    fw::ScrollBar::OnClosing = [this] { Closing(); };
    fw::ScrollBar::OnValueChanged = [this] { ValueChanged(); };
}

// A canvas that outlives its bar must not reach for it afterwards.
CanvasScrollBar::~CanvasScrollBar() {
    if (ScrollableCanvas* canvas = Canvas()) canvas->ForgetScrollBar(this);
}

void CanvasScrollBar::LinkTo(bool vertical, ScrollableCanvas* canvas) {
    mCanvas = canvas;
    mCanvasLife = canvas != nullptr ? canvas->Life() : fw::LifeWatch();
    mIsVertical = vertical;
}

ScrollableCanvas* CanvasScrollBar::Canvas() const { return mCanvasLife.Alive() ? mCanvas : nullptr; }

// The bar may go any time after it has closed: the canvas lets go of it now,
// as the bar can no longer tell it when it goes.
void CanvasScrollBar::Closing() {
    if (ScrollableCanvas* canvas = Canvas()) canvas->ForgetScrollBar(this);
    mCanvas = nullptr;
}

void CanvasScrollBar::ValueChanged() {
    if (ScrollableCanvas* canvas = Canvas()) {
        if (mIsVertical) {
            canvas->ScrollVerticalTo(Value());
        } else {
            canvas->ScrollHorizontalTo(Value());
        }
    }
    fw::Raise(OnValueChanged);
}
