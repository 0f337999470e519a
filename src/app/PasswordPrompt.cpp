/*
 * Helpers that both password windows call: window set-up, the hidden field, the prompt that also
 * names the field for screen readers, and the padlock canvas and picture. The field and padlock
 * sizes are fixed here, so both windows lay them out alike.
 */
#include "app/PasswordPrompt.h"

#include "app/AppIcon.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Place.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/TextField.h"
#include "framework/ui/Window.h"
#include "model/BundlePictures.h"

#include <utility>

namespace passwordprompt {

namespace {

constexpr int kFieldWidth = 311;
constexpr int kFieldHeight = 22;
constexpr int kPadlockSize = 64;

}  // namespace

void SetUpWindow(fw::Window& window, int width, int height) {
    window.SetCloseBox(false);
    window.SetZoomIcon(false);
    window.SetSize(width, height);
    window.SetResizable(false);
}

void PlaceField(fw::TextField& field, int left, int top) {
    // The control is always named "PasswordFLD", whichever window it sits in.
    fw::Place(field, "PasswordFLD", left, top, kFieldWidth, kFieldHeight);
    field.SetPassword(true);
    field.SetTextSize(12);
}

void Ask(fw::StaticText& label, fw::TextField& field, const QString& prompt) {
    label.SetText(prompt);
    field.SetAccessibleName(prompt);
    fw::Window& window = field.ParentWindow();
    // Only a window with no title takes the prompt as its accessible name. Passwordwindow sets its
    // title before calling Ask, so it keeps its own name.
    if (window.Title().isEmpty()) window.SetAccessibleName(prompt);
}

void PlacePadlock(fw::Canvas& canvas, const char* name, int left, int top,
                  std::function<void(fw::Graphics&)> paint) {
    // The padlock canvas is a 64 by 64 square.
    fw::Place(canvas, name, left, top, kPadlockSize, kPadlockSize);
    canvas.SetAcceptFocus(false);
    canvas.OnPaint = std::move(paint);
}

fw::PicturePtr Padlock(const fw::PicturePtr& picture) { return CopyWithMask(picture, PadLockIconXMask()); }

}  // namespace passwordprompt
