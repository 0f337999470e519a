/*
 * Shows, as one movable modal window, that automatic version checking is off, and offers to switch
 * it back on. OK only closes it. Enable Checking sets the app's autocheckforupdates, puts its
 * check timer back into repeating mode (undoing the results window's Disable Checking), then
 * closes.
 */
#include "updatecheck/VersionCheckDisableWD.h"

#include "app/App.h"
#include "framework/core/Locale.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Place.h"
#include "updatecheck/Cron.h"

namespace {

VEILNEST_FIXED_TEXT(kDisabled, "Version checking disabled.")
VEILNEST_FIXED_TEXT(kEnableAnyTime, "You can enable version checking at any time in the preferences.")
VEILNEST_FIXED_TEXT(kEnableChecking, "Enable Checking")

}  // namespace

std::shared_ptr<VersionCheckDisableWD> VersionCheckDisableWD::Instance() {
    // One holder for the whole program, made on first use, so repeated calls while the notice is
    // open return that same window.
    static fw::SingleWindow<VersionCheckDisableWD> single;
    std::shared_ptr<VersionCheckDisableWD> window = single.Get();
    window->EnsureOpen();
    return window;
}

VersionCheckDisableWD::VersionCheckDisableWD()
    : fw::Window(Kind::MovableModal),
      VersCheckDisableWDokBTN(*this, fw::OkCaption()),
      Canvas1(*this),
      VersCheckDisableWDInfo1TEXT(*this, kDisabled()),
      ersCheckDisableWDInfo2TEXT(*this, kEnableAnyTime()),
      VersCheckDisableWDEnableBTN(*this, kEnableChecking()) {
    SetTitle(QString());
    SetSize(400, 130);
    SetResizable(false);
    SetPlacement(Placement::ParentWindowScreen);
    // With no close box the notice is left through its two buttons, and each of their actions
    // calls Close.
    SetCloseBox(false);
    SetMinimizeButton(true);
    SetZoomIcon(false);

    // The OK button's right edge, 300 + 80 = 380, lines up with both text boxes (105 + 275) and
    // leaves a 20 px margin in the 400 px window.
    fw::Place(VersCheckDisableWDokBTN, "VersCheckDisableWDokBTN", 300, 90, 80, 20,
              [this] { VersCheckDisableWDokBTN_Action(); });
    VersCheckDisableWDokBTN.SetDefault(true);
    // It opens on the button Return presses, its ring showing which one Space presses.
    VersCheckDisableWDokBTN.SetKeyboardFocus();

    fw::Place(Canvas1, "Canvas1", 20, 13, 64, 64);
    Canvas1.SetAcceptFocus(false);

    fw::Place(VersCheckDisableWDInfo1TEXT, "VersCheckDisableWDInfo1TEXT", 105, 13, 275, 30);
    VersCheckDisableWDInfo1TEXT.SetMultiline(true);
    VersCheckDisableWDInfo1TEXT.SetTextColor(Qt::black);

    fw::Place(ersCheckDisableWDInfo2TEXT, "ersCheckDisableWDInfo2TEXT", 105, 39, 275, 39);
    ersCheckDisableWDInfo2TEXT.SetTextFont(QStringLiteral("Geneva"));
    ersCheckDisableWDInfo2TEXT.SetTextSize(10);
    ersCheckDisableWDInfo2TEXT.SetMultiline(true);
    ersCheckDisableWDInfo2TEXT.SetTextColor(Qt::black);

    fw::Place(VersCheckDisableWDEnableBTN, "VersCheckDisableWDEnableBTN", 128, 90, 160, 20,
              [this] { VersCheckDisableWDEnableBTN_Action(); });
    VersCheckDisableWDEnableBTN.OnOpen = [this] { VersCheckDisableWDEnableBTN_Open(); };
}

VersionCheckDisableWD::~VersionCheckDisableWD() = default;

void VersionCheckDisableWD::VersCheckDisableWDokBTN_Action() { Close(); }

void VersionCheckDisableWD::VersCheckDisableWDEnableBTN_Action() {
    App& app = theApp();
    app.autocheckforupdates = true;
    // Without a timer only the flag is set.
    if (app.checktimer) app.checktimer->SetMode(fw::Timer::ModeMultiple);
    Close();
}
