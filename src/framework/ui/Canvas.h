#pragma once

#include "framework/core/Graphics.h"
#include "framework/core/Picture.h"
#include "framework/ui/Control.h"

#include <functional>

namespace fw {

// A control that draws itself: Paint gets a drawing context as large as the
// canvas, after the backdrop picture (when set) is drawn at its own size at
// the top-left corner. No events are processed while Paint runs.
//
// Mouse: MouseDown returns true to claim the press; only a claimed press
// brings MouseDrag (while a button is held) and MouseUp. MouseMove comes
// while no button is held. MouseWheel gets whole steps (down and right are
// positive) and returns true when it used them. Coordinates are the
// canvas's own. A double click raises MouseDown for its second press, then
// DoubleClick.
class Canvas : public Control {
public:
    explicit Canvas(Window& window, Control* container = nullptr);
    ~Canvas() override;

    PicturePtr Backdrop() const { return mBackdrop; }
    void SetBackdrop(PicturePtr picture);

    // Moves what is drawn by (dx, dy) and repaints the uncovered part.
    void Scroll(int dx, int dy);

    std::function<void(Graphics& g)> OnPaint;
    std::function<bool(int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseDrag;
    std::function<void(int x, int y)> OnMouseUp;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(int x, int y)> OnDoubleClick;
    std::function<bool(int x, int y, int deltaX, int deltaY)> OnMouseWheel;

private:
    class Surface;
    friend class Surface;

    PicturePtr mBackdrop;
    bool mPressClaimed = false;
    int mWheelRestX = 0;
    int mWheelRestY = 0;
};

}  // namespace fw
