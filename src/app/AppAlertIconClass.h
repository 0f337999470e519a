#pragma once

#include "framework/ui/Canvas.h"

// A canvas showing the application icon at its own size in its top-left
// corner; what it draws after that is its OnPaint's.
class AppAlertIconClass : public fw::Canvas {
public:
    explicit AppAlertIconClass(fw::Window& window, fw::Control* container = nullptr);

    std::function<void(fw::Graphics& g)> OnPaint;

private:
    void Paint(fw::Graphics& g);
};
