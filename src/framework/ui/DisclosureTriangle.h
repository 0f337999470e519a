#pragma once

#include "framework/ui/Control.h"

#include <functional>

namespace fw {

// A small triangle that points right when closed and down when open. A
// click flips Value, and so do Space, Return and Enter once Tab has brought
// the focus to it (a focus ring shows it has the keyboard; a click leaves
// the focus where it was); Action follows every change of Value. Assistive
// technology sees a button, expanded while open, that it may press as a
// click does; it takes its name from the label its owner gives it.
class DisclosureTriangle : public Control {
public:
    explicit DisclosureTriangle(Window& window, Control* container = nullptr);

    bool Value() const { return mValue; }
    void SetValue(bool open);

    std::function<void()> OnAction;

private:
    class Surface;
    void DescribeAccessible(AccessibleFacts& facts) const override;
    void DoAccessibleAction(const QString& action) override;

    bool mValue = false;
};

}  // namespace fw
