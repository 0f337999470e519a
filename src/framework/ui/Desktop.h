#pragma once

#include <QCursor>
#include <QRect>
#include <QString>

namespace fw {

// The desktop's alert sound. Counted for tests (fw::testing::BeepCount).
void Beep();

// Opens the address in the desktop's browser (or the program it belongs to).
// False when it is not a valid URL or the desktop could not open it. Under a
// fw::testing::UrlRecorder it is recorded instead.
bool ShowURL(const QString& url);

namespace Clipboard {
QString Text();
void SetText(const QString& text);
}  // namespace Clipboard

namespace Cursors {
QCursor Arrow();
QCursor PointingHand();
QCursor OpenHand();
QCursor ClosedHand();
QCursor IBeam();
QCursor Wait();
}  // namespace Cursors

// Screens counted from 0; screen 0 is the main screen. Geometry is in the
// desktop's coordinates; the available area leaves out panels and docks.
namespace Screens {
int Count();
QRect Geometry(int index);
QRect AvailableGeometry(int index);
// The colour depth of a screen (32 without one).
int Depth(int index = 0);
// Whether a program may place its windows and learn where they are. Not on
// Wayland: the compositor alone places windows there, and what a window
// reports as its position is only what the program last asked for.
bool PlacesWindows();
// Whether a window the program shows becomes the active one. Not for sure on
// Wayland: the compositor gives the focus to a new window only when it trusts
// the launch, and never without a keyboard.
bool ActivatesShownWindows();
}  // namespace Screens

}  // namespace fw
