#pragma once

namespace fw {

class MenuItem;
class Window;

// The enabling pass over a menu tree: every item is disabled unless it
// enables itself automatically (the menus of a bar stay enabled), then each
// item's EnableMenu runs, then EnableMenuItems of the focused control, the
// front window and the application. Exceptions of one step are reported and
// the pass goes on.
//
// The focused control, here and for PerformMenuCommand, is the front
// window's; while the window's menu bar holds the keyboard, it is the
// control the bar gives the focus back to.
void RunEnablingPass(MenuItem& root);

// Runs a chosen item's command: its own Action, then the handlers of its
// name on the focused control, the front window and the application, then
// its fallback. Returns whether one of them handled it.
bool PerformMenuCommand(MenuItem& item);

// The window a menu command goes to: the active one, else the front of the
// window list (nullptr when it is empty).
Window* CommandWindow();

}  // namespace fw
