#pragma once

// X11: a key the X server sends to a window of the program that has gone.
//
// A menu takes the keyboard while it shows (the X server then sends every
// key to the menu's window), and Qt closes the menu's window as soon as the
// menu hides. A key typed in the instant between, before the X server has
// heard that the program let the keyboard go, is sent to a window that no
// longer is, and Qt drops it. That instant comes whenever a key closes a
// menu, and while a screen reader listens it comes late: the keys reach the
// program once the reader has answered, so a key typed after an Escape can
// fall on the instant the Escape closes the menu.
class QWindow;

namespace plat {

// On X11, hands each such key to the window that has the keyboard now (the
// one the menu was opened over). Once per application; elsewhere it only
// follows the focus.
void HandKeysOfClosedWindowsOn();

// The window that has the keyboard: the focus window, or, while that is a
// menu that has just gone (or there is none yet, as the keyboard comes back
// from the menu), the window it was opened over; nullptr when none shows.
QWindow* KeyboardWindow();

// The decision on one X key event (an xcb_key_press_event_t or a release,
// which it may rewrite): whether it was sent to a window that is not, or no
// longer, the program's, and now goes to the window that has the keyboard.
bool RedirectKeyOfAClosedWindow(void* xcbEvent);

}  // namespace plat
