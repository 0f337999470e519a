#pragma once

#include "framework/ui/Canvas.h"

// The toolbar strip of a preferences window: the window background evenly
// lightened, with a grey line along its bottom row. It holds the pane
// buttons, and assistive technology sees it as their list of page tabs.
class PrefBackground : public fw::Canvas {
public:
    explicit PrefBackground(fw::Window& window, fw::Control* container = nullptr);

private:
    using fw::Canvas::OnPaint;

    void Paint(fw::Graphics& g);
    void DescribeAccessible(fw::AccessibleFacts& facts) const override;
};
