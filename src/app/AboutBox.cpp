/*
 * Builds the About window and answers its controls. Instance hands out the shared single window,
 * and the constructor lays out the banner backdrop, the logo canvas, the version line, the name
 * and tagline, and the two buttons. Clicking the logo opens the maker's home page in the browser,
 * OK closes the window and Credits shows the credits window. The version text is only filled in
 * when its control opens.
 */
#include "app/AboutBox.h"

#include "app/CreditsWindow.h"
#include "app/MakerSite.h"
#include "framework/core/Locale.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/DesktopApplication.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Place.h"
#include "model/BundlePictures.h"

#include <QColor>
#include <QFontMetrics>
#include <QWidget>

namespace {

VEILNEST_LOCALISED(AboutBox, kTITLE, "About Veilnest")
VEILNEST_FIXED_TEXT(kVersion, "Version")
VEILNEST_FIXED_TEXT(kCredits, "Credits")
VEILNEST_LOCALISED(AboutBox, kAppName, "Veilnest")
VEILNEST_LOCALISED(AboutBox, kTagline, "Hide and show folders and files")

// A line of the banner's text, centred on the banner over the version, its
// baseline where the banner leaves room for it.
void PlaceBannerLine(fw::StaticText& line, const char* name, int size, bool bold, const QColor& colour,
                     int baseline) {
    // Only the font settings come first, so the metrics read below are those the line will be
    // drawn with.
    line.SetTextFont(QStringLiteral("System"));
    line.SetTextSize(size);
    line.SetBold(bold);
    line.SetTextColor(colour);
    line.SetTextAlign(fw::StaticText::Alignment::Center);
    const QFontMetrics metrics(line.Widget()->font());
    // The top sits the font's ascent above the baseline, so the text's baseline lands on the given
    // y; with an ascent of 40 and a baseline of 140, the top is 100. The box from x 140, 254 wide,
    // has its centre at 267, the middle of the 534-wide window.
    fw::Place(line, name, 140, baseline - metrics.ascent(), 254, metrics.height());
}

}  // namespace

std::shared_ptr<AboutBox> AboutBox::Instance() { return fw::SingleWindow<AboutBox>::Shared(); }

AboutBox::AboutBox()
    : fw::Window(Kind::MovableModal),
      Canvas1(*this),
      Canvas2(*this, &Canvas1),
      StaticText1(*this, kVersion(), &Canvas1),
      AppName(*this, kAppName(), &Canvas1),
      Tagline(*this, kTagline(), &Canvas1),
      OKButton(*this, fw::OkCaption()),
      PushButton1(*this, kCredits()) {
    SetTitle(kTITLE());
    SetCloseBox(false);
    SetZoomIcon(false);
    SetPlacement(Placement::ParentWindowScreen);
    SetBackColor(Qt::white);
    SetSize(534, 303);
    SetResizable(false);

    fw::Place(Canvas1, "Canvas1", 0, 0, 534, 303);
    Canvas1.SetBackdrop(::AboutBanner());

    fw::Place(Canvas2, "Canvas2", 362, 14, 152, 37);
    Canvas2.SetBackdrop(DranulLogo());
    // The pointing-hand cursor is set when the canvas opens, showing the logo is a link.
    Canvas2.OnOpen = [this] { Canvas2_Open(); };
    Canvas2.OnMouseDown = [this](int x, int y) { return Canvas2_MouseDown(x, y); };

    // From 169 and 196 wide, its centre is also 267, so the version sits centred under the name
    // and tagline.
    fw::Place(StaticText1, "StaticText1", 169, 181, 196, 20);
    StaticText1.SetTextAlign(fw::StaticText::Alignment::Center);
    StaticText1.SetTextColor(QColor(125, 125, 125));
    StaticText1.SetTextFont(QStringLiteral("SmallSystem"));
    StaticText1.SetEnabled(false);
    StaticText1.OnOpen = [this] { StaticText1_Open(); };

    PlaceBannerLine(AppName, "AppName", 44, true, QColor(0x26, 0x2E, 0x3A), 140);
    PlaceBannerLine(Tagline, "Tagline", 12, false, QColor(0x66, 0x6E, 0x7A), 166);

    // OK is the default button, so Return closes the window.
    fw::Place(OKButton, "OKButton", 417, 263, 90, 20, [this] { OKButton_Action(); });
    OKButton.SetDefault(true);

    fw::Place(PushButton1, "PushButton1", 315, 263, 90, 20, [this] { PushButton1_Action(); });
}

AboutBox::~AboutBox() = default;

void AboutBox::Canvas2_Open() { Canvas2.SetMouseCursor(fw::Cursors::PointingHand()); }

bool AboutBox::Canvas2_MouseDown(int x, int y) {
    (void)x;
    (void)y;
    fw::ShowURL(MakerSite::HomePage());
    return false;
}

void AboutBox::StaticText1_Open() {
    // Built at open time, so it reads the running application's short version, after the fixed
    // "Version" word and a space.
    StaticText1.SetText(kVersion() + QLatin1Char(' ') + fw::DesktopApplication::ShortVersion());
}

void AboutBox::OKButton_Action() { Close(); }

void AboutBox::PushButton1_Action() { CreditsWindow::Instance()->Show(); }
