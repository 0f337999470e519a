#pragma once

#include "framework/core/Lifetime.h"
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

    // Followed only while the canvas exists (Canvas); a canvas may go before
    // its bar closes.
    ScrollableCanvas* mCanvas = nullptr;
    bool mIsVertical = false;

    std::function<void()> OnValueChanged;

private:
    using fw::ScrollBar::OnClosing;
    using fw::ScrollBar::OnOpen;

    void Closing();
    void ValueChanged();
    // The linked canvas while it exists, else nullptr.
    ScrollableCanvas* Canvas() const;

    fw::LifeWatch mCanvasLife;
};
