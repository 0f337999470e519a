#pragma once

#include "framework/ui/Control.h"

namespace fw {

// The spinning busy indicator; it turns while it is visible. Assistive
// technology sees a busy progress bar named by the label its owner gives it.
class ProgressWheel : public Control {
public:
    explicit ProgressWheel(Window& window, Control* container = nullptr);

    // The step shown now (0 to 11), for tests.
    int Step() const;

private:
    class Surface;
    void DescribeAccessible(AccessibleFacts& facts) const override;
};

}  // namespace fw
