#pragma once

#include "framework/ui/Control.h"

namespace fw {

// A thin etched line; horizontal when it is wider than high.
class Separator : public Control {
public:
    explicit Separator(Window& window, Control* container = nullptr);

protected:
    void BoundsChanged() override;
};

}  // namespace fw
