#pragma once

#include "framework/ui/Canvas.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/Window.h"

#include <memory>

// The canvas the credits are drawn on. A screen reader, which sees no text
// in what a canvas draws, reads it as a label holding the credits.
class CreditsCanvas : public fw::Canvas {
public:
    using fw::Canvas::Canvas;

private:
    void DescribeAccessible(fw::AccessibleFacts& facts) const override;
};

// Who made the program and who is thanked, opened from the About window.
class CreditsWindow : public fw::Window {
public:
    CreditsWindow();
    ~CreditsWindow() override;

    // The open credits window, or a new one (shown with Show).
    static std::shared_ptr<CreditsWindow> Instance();

    CreditsCanvas CreditCanvas;
    fw::PushButton okButton;

    // Draws the credits into g, as the canvas shows them.
    static void DrawCredits(fw::Graphics& g);
    // The credits as a reader reads them: a line for each line drawn, and the
    // thanks as one line, its forced breaks read as the spaces they replace.
    static QString CreditsText();

protected:
    void CreditCanvas_Paint(fw::Graphics& g);
    void okButton_Action();
};
