/*
 * Finds a control's window through its parent and adds the window's position to the control's own
 * Left and Top to give screen coordinates.
 */
#include "controls/RectControlExtensions.h"

#include "framework/ui/Control.h"
#include "framework/ui/Window.h"

namespace RectControlExtensions {

int pLeft(const fw::Control& control) { return control.Left(); }

int pTop(const fw::Control& control) { return control.Top(); }

int AbsoluteLeft(const fw::Control& control) { return pWindow(control).Left() + pLeft(control); }

int AbsoluteTop(const fw::Control& control) { return pWindow(control).Top() + pTop(control); }

fw::Window& pWindow(const fw::Control& control) { return control.ParentWindow(); }

}  // namespace RectControlExtensions
