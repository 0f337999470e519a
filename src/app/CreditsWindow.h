#pragma once

#include "framework/ui/Canvas.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/Window.h"

#include <memory>

// Who made the program and who is thanked, opened from the About window.
class CreditsWindow : public fw::Window {
public:
    CreditsWindow();
    ~CreditsWindow() override;

    // The open credits window, or a new one (shown with Show).
    static std::shared_ptr<CreditsWindow> Instance();

    fw::Canvas CreditCanvas;
    fw::PushButton okButton;

    // Draws the credits into g, as the canvas shows them.
    static void DrawCredits(fw::Graphics& g);

protected:
    void CreditCanvas_Paint(fw::Graphics& g);
    void okButton_Action();
};
