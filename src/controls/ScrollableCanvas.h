#pragma once

#include "controls/CanvasScrollBar.h"
#include "framework/core/Lifetime.h"
#include "framework/ui/Canvas.h"

#include <functional>

// A canvas whose content is larger than itself, scrolled by up to two
// CanvasScrollBar controls of the window. The owner hands the bars over in
// the canvas's Open event (the one it raises); the canvas then links
// them, places them beside itself and, with HideScrollBars, hides a bar with
// nothing to scroll and takes its room. A subclass draws its content with its
// top-left corner at (scLeft, scTop).
//
// Events: Open (OnOpen), after the scroll position is reset and before the
// bars are set up; Resized (OnResized: true when the size was dealt with);
// Scroll (OnScroll), after the offsets moved. The framework's Open, Closing
// and MouseWheel belong to this class.
class ScrollableCanvas : public fw::Canvas {
public:
    explicit ScrollableCanvas(fw::Window& window, fw::Control* container = nullptr);
    ~ScrollableCanvas() override;

    CanvasScrollBar* hScrollBar = nullptr;
    int scHeight = 0;
    // The drawing offsets: 0 or negative, the negated scroll positions.
    int scLeft = 0;
    int scTop = 0;
    int scWidth = 0;
    CanvasScrollBar* vScrollBar = nullptr;
    bool HideScrollBars = false;

    // Range, visibility and place of each bar from the content size and the
    // canvas's size; the owner calls it after changing either.
    void ResetScrollBars();
    void ScrollHorizontalTo(int position);
    void ScrollVerticalTo(int position);
    // Offsets 0 and content the size of the canvas.
    void ResetScroll();
    // Raises Resized; ResetScrollBars unless it was dealt with there.
    void Resize();

    // Pixels that one notch of the mouse wheel scrolls.
    int WheelStepPixels() const;

    // A bar closing or going away while still linked.
    void ForgetScrollBar(const CanvasScrollBar* bar);
    // Linked bars keep this to stop reaching for a canvas that has gone.
    fw::LifeWatch Life() const { return mLife.Watch(); }

    std::function<void()> OnOpen;
    std::function<bool()> OnResized;
    std::function<void()> OnScroll;

protected:
    // Moves the bars by pixel distances (down and right positive): the
    // vertical bar when it has a range, else the horizontal one.
    void ScrollByWheel(int deltaX, int deltaY);

private:
    using fw::Canvas::OnClosing;
    using fw::Canvas::OnMouseWheel;

    void Open();
    bool MouseWheel(int x, int y, int deltaX, int deltaY);

    fw::Lifetime mLife;
};
