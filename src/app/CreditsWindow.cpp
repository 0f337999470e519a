#include "app/CreditsWindow.h"

#include "app/CreditsWindowTexts.h"
#include "controls/DrawTextUtils.h"
#include "framework/core/Graphics.h"
#include "framework/core/Locale.h"
#include "framework/ui/Accessible.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Place.h"

#include <QStringList>

#include <vector>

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

// The lines above the thanks, in their order: each heading (bold) with the
// line under it.
struct CreditLine {
    QString text;
    bool heading;
};

std::vector<CreditLine> CreditLines() {
    return {{kEngineeringHeading(), true}, {kEngineeringName(), false}, {kDesignHeading(), true},
            {kDesignName(), false},        {kSpecialThanks(), true}};
}

// The people thanked, each CR a forced line break.
QString Thanks() { return kThanksRecipients() + kBetaTestersMention(); }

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
    int y = 0;
    bool first = true;
    // Each line's place is measured in its own style: a heading stands two
    // lines below what is above it, the rest (the first heading too) 1.2.
    for (const CreditLine& line : CreditLines()) {
        g.SetBold(line.heading);
        y += line.heading && !first ? 2 * g.TextHeight() : Scaled(g.TextHeight(), 1.2);
        DrawCentred(g, line.text, y);
        first = false;
    }
    g.SetBold(false);
    y += Scaled(g.TextHeight(), 1.2);
    // Centred lines to the canvas's right and bottom edges, a paragraph at each CR.
    QString thanks = Thanks();
    DrawTextUtils::DrawBlock(g, thanks, 0, y, 0, 0, QString(), 1, true);
}

QString CreditsWindow::CreditsText() {
    QStringList lines;
    for (const CreditLine& line : CreditLines()) lines << line.text;
    QString thanks = Thanks();
    lines << thanks.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return lines.join(QLatin1Char('\n'));
}

void CreditsCanvas::DescribeAccessible(fw::AccessibleFacts& facts) const {
    facts.role = QAccessible::StaticText;
    facts.name = CreditsWindow::CreditsText();
    facts.text = facts.name;
}

void CreditsWindow::CreditCanvas_Paint(fw::Graphics& g) { DrawCredits(g); }

void CreditsWindow::okButton_Action() { Close(); }
