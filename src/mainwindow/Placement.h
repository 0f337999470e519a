#pragma once

#include "framework/ui/Control.h"

#include <QString>

namespace mainwindow {

// The framework keeps a locked edge at its distance from the window's edge.
// The right-hand panel is locked to the window's right edge, so everything on
// it moves right with it: those controls are locked right here, whatever
// side they keep towards the panel or the info group.
enum Lock { L = 1, T = 2, R = 4, B = 8 };

// Names a control (the name tests and the application find it by) and puts
// it in its place in window coordinates.
inline void Place(fw::Control& c, const char* name, int left, int top, int width, int height, int locks) {
    c.SetName(QString::fromLatin1(name));
    c.SetBounds(left, top, width, height);
    c.SetLocks((locks & L) != 0, (locks & T) != 0, (locks & R) != 0, (locks & B) != 0);
}

}  // namespace mainwindow
