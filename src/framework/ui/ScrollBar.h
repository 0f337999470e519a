#pragma once

#include "framework/ui/Control.h"

#include <functional>

class QScrollBar;

namespace fw {

// A scroll bar; horizontal when it is wider than high. ValueChanged follows
// every change of Value, also the one that a smaller Maximum forces. With
// LiveScroll off, dragging the thumb changes the value only at the release.
class ScrollBar : public Control {
public:
    explicit ScrollBar(Window& window, Control* container = nullptr);

    int Minimum() const;
    void SetMinimum(int value);
    int Maximum() const;
    void SetMaximum(int value);
    int Value() const;
    void SetValue(int value);
    int LineStep() const;
    void SetLineStep(int step);
    int PageStep() const;
    void SetPageStep(int step);
    bool LiveScroll() const;
    void SetLiveScroll(bool on);

    QScrollBar* Bar() const;

    std::function<void()> OnValueChanged;

protected:
    void BoundsChanged() override;
};

}  // namespace fw
