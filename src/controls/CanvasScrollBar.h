#pragma once

#include "framework/ui/ScrollBar.h"

#include <functional>

class ScrollableCanvas;

// A scroll bar that scrolls one ScrollableCanvas on the axis it was linked
// for, then raises ValueChanged (OnValueChanged). Its Open and Closing
// belong to it; closing unlinks it from the canvas, both ways.
class CanvasScrollBar : public fw::ScrollBar {
public:
    explicit CanvasScrollBar(fw::Window& window, fw::Control* container = nullptr);
    ~CanvasScrollBar() override;

    void LinkTo(bool vertical, ScrollableCanvas* canvas);

    ScrollableCanvas* mCanvas = nullptr;
    bool mIsVertical = false;

    std::function<void()> OnValueChanged;

private:
    using fw::ScrollBar::OnClosing;
    using fw::ScrollBar::OnOpen;

    void Closing();
    void ValueChanged();
};
