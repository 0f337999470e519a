#pragma once

#include "framework/core/Locale.h"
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

    static VEILNEST_LOCALISED(CreditsWindow, kSpecialThanks, "Special Thanks to:")
    // People joined by ", ", no final punctuation. Each of the two forced line
    // breaks (CR) stands in place of the space between a first name and a
    // surname, so the list falls into three centred paragraphs.
    static VEILNEST_LOCALISED(CreditsWindow, kThanksRecipients,
                              "Maren Holt, Jonas Feldmann, Clara Vey, Tobias Renner, Ilse\rMarquardt, Oskar Lindqvist, "
                              "Nadia Roth, Pavel Steiner, Rosa Kerrigan, Emil\rDorn, Hanna Weissberg, Lukas Brenner, "
                              "Vera Mosley, Felix Ahrenberg, Greta Lundell, Anselm")
    static VEILNEST_LOCALISED(CreditsWindow, kBetaTestersMention,
                              " and all our beta testers for their numerous suggestions and advice")

protected:
    void CreditCanvas_Paint(fw::Graphics& g);
    void okButton_Action();
};
