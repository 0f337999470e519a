#pragma once

#include "framework/ui/Control.h"

#include <functional>

namespace fw {

// A small triangle that points right when closed and down when open. A
// click flips Value; Action follows every change of Value.
class DisclosureTriangle : public Control {
public:
    explicit DisclosureTriangle(Window& window, Control* container = nullptr);

    bool Value() const { return mValue; }
    void SetValue(bool open);

    std::function<void()> OnAction;

private:
    class Surface;
    bool mValue = false;
};

}  // namespace fw
