#include "app/CreditsWindow.h"

#include "app/CreditsWindowTexts.h"
#include "controls/DrawTextUtils.h"
#include "framework/core/Graphics.h"
#include "framework/core/Locale.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Place.h"

using namespace CreditsWindowTexts;

namespace {

using namespace fw::lock;

constexpr int kTextSize = 13;

VEILNEST_FIXED_TEXT(kTitle, "Credits")
// The role lines.
VEILNEST_FIXED_TEXT(kEngineeringHeading, "Software Engineering")
VEILNEST_FIXED_TEXT(kEngineeringName, "The Dranul developers")
VEILNEST_FIXED_TEXT(kDesignHeading, "Software Design")
VEILNEST_FIXED_TEXT(kDesignName, "The Dranul design team")

int Scaled(int textHeight, double factor) { return static_cast<int>(textHeight * factor); }

void DrawCentred(fw::Graphics& g, const QString& line, int y) {
    const int x = static_cast<int>((g.Width() - g.StringWidth(line)) / 2.0);
    g.DrawString(line, x, y);
}

}  // namespace

std::shared_ptr<CreditsWindow> CreditsWindow::Instance() { return fw::SingleWindow<CreditsWindow>::Shared(); }

CreditsWindow::CreditsWindow() : fw::Window(Kind::MovableModal), CreditCanvas(*this), okButton(*this, fw::OkCaption()) {
    SetTitle(kTitle());
    SetCloseBox(true);
    SetZoomIcon(false);
    SetMinimizeButton(true);
    SetPlacement(Placement::ParentWindow);
    SetBackColor(Qt::white);
    SetSize(300, 352);
    SetResizable(false);

    fw::Place(CreditCanvas, "CreditCanvas", 20, 6, 260, 297, L | T | R | B);
    CreditCanvas.SetAcceptFocus(false);
    CreditCanvas.OnPaint = [this](fw::Graphics& g) { CreditCanvas_Paint(g); };

    fw::Place(okButton, "okButton", 200, 315, 80, 20, [this] { okButton_Action(); }, L | B);
    okButton.SetDefault(true);
}

CreditsWindow::~CreditsWindow() = default;

void CreditsWindow::DrawCredits(fw::Graphics& g) {
    g.SetTextSize(kTextSize);
    g.SetBold(true);
    int y = Scaled(g.TextHeight(), 1.2);
    DrawCentred(g, kEngineeringHeading(), y);
    g.SetBold(false);

    y += Scaled(g.TextHeight(), 1.2);
    DrawCentred(g, kEngineeringName(), y);
    g.SetBold(true);

    y += 2 * g.TextHeight();
    DrawCentred(g, kDesignHeading(), y);
    g.SetBold(false);

    y += Scaled(g.TextHeight(), 1.2);
    DrawCentred(g, kDesignName(), y);
    g.SetBold(true);

    y += 2 * g.TextHeight();
    DrawCentred(g, kSpecialThanks(), y);
    g.SetBold(false);

    y += Scaled(g.TextHeight(), 1.2);
    // Centred lines to the canvas's right and bottom edges, a paragraph at each CR.
    QString thanks = kThanksRecipients() + kBetaTestersMention();
    DrawTextUtils::DrawBlock(g, thanks, 0, y, 0, 0, QString(), 1, true);
}

void CreditsWindow::CreditCanvas_Paint(fw::Graphics& g) { DrawCredits(g); }

void CreditsWindow::okButton_Action() { Close(); }
