/*
 * Wraps a QScrollBar as a control. Each property reads or writes the bar directly, the bar's
 * valueChanged signal raises OnValueChanged through Guard, and the orientation follows the bounds.
 */
#include "framework/ui/ScrollBar.h"

#include <QScrollBar>

namespace fw {

ScrollBar::ScrollBar(Window& window, Control* container) : Control(window, new QScrollBar(), container) {
    // With no focus the bar stays out of the Tab order, and clicking it leaves the focus where it
    // was.
    Bar()->setFocusPolicy(Qt::NoFocus);
    // Qt emits valueChanged also when a new minimum or maximum clamps the value, so those changes
    // reach the handler too.
    QObject::connect(Bar(), &QScrollBar::valueChanged, Bar(), [this] { Guard([this] { Raise(OnValueChanged); }); });
    SetBounds(0, 0, 16, 100);
}

QScrollBar* ScrollBar::Bar() const { return static_cast<QScrollBar*>(Widget()); }

// A square bar is vertical; the default 16 by 100 is vertical.
void ScrollBar::BoundsChanged() { Bar()->setOrientation(Width() > Height() ? Qt::Horizontal : Qt::Vertical); }

int ScrollBar::Minimum() const { return Bar()->minimum(); }
void ScrollBar::SetMinimum(int value) { Bar()->setMinimum(value); }
int ScrollBar::Maximum() const { return Bar()->maximum(); }
void ScrollBar::SetMaximum(int value) { Bar()->setMaximum(value); }
int ScrollBar::Value() const { return Bar()->value(); }
void ScrollBar::SetValue(int value) { Bar()->setValue(value); }
int ScrollBar::LineStep() const { return Bar()->singleStep(); }
void ScrollBar::SetLineStep(int step) { Bar()->setSingleStep(step); }
int ScrollBar::PageStep() const { return Bar()->pageStep(); }
void ScrollBar::SetPageStep(int step) { Bar()->setPageStep(step); }
bool ScrollBar::LiveScroll() const { return Bar()->hasTracking(); }
void ScrollBar::SetLiveScroll(bool on) { Bar()->setTracking(on); }

}  // namespace fw
