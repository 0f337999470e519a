#include "app/AppAlertIconClass.h"

#include "app/AppIcon.h"
#include "model/AppState.h"

AppAlertIconClass::AppAlertIconClass(fw::Window& window, fw::Control* container) : fw::Canvas(window, container) {
    SetAcceptFocus(false);
    fw::Canvas::OnPaint = [this](fw::Graphics& g) { Paint(g); };
}

void AppAlertIconClass::Paint(fw::Graphics& g) {
    // Built here only when the launch has not built it yet (a window shown
    // before the launch finished, or a test).
    if (AppState::Exists()) {
        if (const fw::PicturePtr icon = EnsureAppIcon(AppState::Instance())) g.DrawPicture(icon, 0, 0);
    }
    fw::Raise(OnPaint, g);
}
