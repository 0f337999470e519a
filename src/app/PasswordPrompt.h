#pragma once

#include "framework/core/Graphics.h"
#include "framework/core/Picture.h"

#include <functional>

namespace fw {
class Canvas;
class StaticText;
class TextField;
class Window;
}  // namespace fw

// What the launch password prompt and the sheet that sets the password share:
// a window of one size with no close or zoom box (OK and Cancel are the
// ways out), a hidden password field and a padlock picture to its left.
namespace passwordprompt {

void SetUpWindow(fw::Window& window, int width, int height);

// The field the password is typed into: shows no letter of it.
void PlaceField(fw::TextField& field, int left, int top);

// Asks for the password: the label above the field shows the prompt, and
// the field takes it as its name, which a screen reader says as the focus
// comes to it (it reads no label beside a field); so does the window when
// it has no title (the new-password sheet).
void Ask(fw::StaticText& label, fw::TextField& field, const QString& prompt);

// The canvas that shows the padlock; it takes no focus.
void PlacePadlock(fw::Canvas& canvas, const char* name, int left, int top,
                  std::function<void(fw::Graphics&)> paint);

// The padlock picture (open or closed) with the padlock's mask, ready to
// draw; nullptr without the picture, and the window shows no padlock.
fw::PicturePtr Padlock(const fw::PicturePtr& picture);

}  // namespace passwordprompt
