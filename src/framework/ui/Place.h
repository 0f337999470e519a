#pragma once

#include "framework/ui/Control.h"

#include <QString>

#include <utility>

namespace fw {

// The edges a control keeps at their distance from its window's edges when
// the window is resized. A control locked left and right grows with the
// window; one locked right alone moves with the right edge.
namespace lock {
enum Edge : int { L = 1, T = 2, R = 4, B = 8 };
}

// What a control keeps unless told otherwise: its distance from the top left.
inline constexpr int kLockTopLeft = lock::L | lock::T;

// Sets up a control the one way every window does: names it (the name the
// window, the application and tests find it by), puts it in its place in
// window coordinates and locks the edges it keeps.
inline void Place(Control& control, const char* name, int left, int top, int width, int height,
                  int locks = kLockTopLeft) {
    control.SetName(QString::fromLatin1(name));
    control.SetBounds(left, top, width, height);
    control.SetLocks((locks & lock::L) != 0, (locks & lock::T) != 0, (locks & lock::R) != 0,
                     (locks & lock::B) != 0);
}

// The same for a control that acts, with the handler of its action. It is
// set through the control's own class, as every owner sets its callbacks.
template <class C, class Action>
    requires requires(C& control, Action&& action) { control.OnAction = std::forward<Action>(action); }
void Place(C& control, const char* name, int left, int top, int width, int height, Action&& onAction,
         int locks = kLockTopLeft) {
    Place(static_cast<Control&>(control), name, left, top, width, height, locks);
    control.OnAction = std::forward<Action>(onAction);
}

}  // namespace fw
