#pragma once

namespace fw {
class Control;
class Window;
}  // namespace fw

// A control's place in its window and on the screen, and its window. Controls
// inside containers are counted from the window's content area at any depth,
// as the framework keeps them.
namespace RectControlExtensions {

int pLeft(const fw::Control& control);
int pTop(const fw::Control& control);
// Screen position: the window's content area plus the control's place in it.
int AbsoluteLeft(const fw::Control& control);
int AbsoluteTop(const fw::Control& control);
fw::Window& pWindow(const fw::Control& control);

}  // namespace RectControlExtensions
