/*
 * Shows a sunken QFrame line whose direction follows its bounds.
 */
#include "framework/ui/Separator.h"

#include <QFrame>

namespace fw {

Separator::Separator(Window& window, Control* container) : Control(window, new QFrame(), container) {
    static_cast<QFrame*>(Widget())->setFrameShadow(QFrame::Sunken);
    SetBounds(0, 0, 100, 4);
}

void Separator::BoundsChanged() {
    // A square separator is horizontal; the default 100 by 4 is horizontal.
    static_cast<QFrame*>(Widget())->setFrameShape(Width() >= Height() ? QFrame::HLine : QFrame::VLine);
}

}  // namespace fw
