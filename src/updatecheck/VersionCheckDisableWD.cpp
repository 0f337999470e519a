#include "updatecheck/VersionCheckDisableWD.h"

#include "app/App.h"
#include "updatecheck/Cron.h"

std::shared_ptr<VersionCheckDisableWD> VersionCheckDisableWD::Instance() {
    static fw::SingleWindow<VersionCheckDisableWD> single;
    std::shared_ptr<VersionCheckDisableWD> window = single.Get();
    window->EnsureOpen();
    return window;
}

VersionCheckDisableWD::VersionCheckDisableWD()
    : fw::Window(Kind::MovableModal),
      VersCheckDisableWDokBTN(*this, QStringLiteral("OK")),
      Canvas1(*this),
      VersCheckDisableWDInfo1TEXT(*this, QStringLiteral("Version checking disabled.")),
      ersCheckDisableWDInfo2TEXT(*this, QStringLiteral("You can enable version checking at any time in the preferences.")),
      VersCheckDisableWDEnableBTN(*this, QStringLiteral("Enable Checking")) {
    SetTitle(QString());
    SetSize(400, 130);
    SetResizable(false);
    SetPlacement(Placement::ParentWindowScreen);
    SetCloseBox(false);
    SetMinimizeButton(true);
    SetZoomIcon(false);

    VersCheckDisableWDokBTN.SetName(QStringLiteral("VersCheckDisableWDokBTN"));
    VersCheckDisableWDokBTN.SetBounds(300, 90, 80, 20);
    VersCheckDisableWDokBTN.SetDefault(true);
    VersCheckDisableWDokBTN.OnAction = [this] { VersCheckDisableWDokBTN_Action(); };

    Canvas1.SetName(QStringLiteral("Canvas1"));
    Canvas1.SetBounds(20, 13, 64, 64);
    Canvas1.SetAcceptFocus(false);

    VersCheckDisableWDInfo1TEXT.SetName(QStringLiteral("VersCheckDisableWDInfo1TEXT"));
    VersCheckDisableWDInfo1TEXT.SetBounds(105, 13, 275, 30);
    VersCheckDisableWDInfo1TEXT.SetMultiline(true);
    VersCheckDisableWDInfo1TEXT.SetTextColor(Qt::black);

    ersCheckDisableWDInfo2TEXT.SetName(QStringLiteral("ersCheckDisableWDInfo2TEXT"));
    ersCheckDisableWDInfo2TEXT.SetBounds(105, 39, 275, 39);
    ersCheckDisableWDInfo2TEXT.SetTextFont(QStringLiteral("Geneva"));
    ersCheckDisableWDInfo2TEXT.SetTextSize(10);
    ersCheckDisableWDInfo2TEXT.SetMultiline(true);
    ersCheckDisableWDInfo2TEXT.SetTextColor(Qt::black);

    VersCheckDisableWDEnableBTN.SetName(QStringLiteral("VersCheckDisableWDEnableBTN"));
    VersCheckDisableWDEnableBTN.SetBounds(128, 90, 160, 20);
    VersCheckDisableWDEnableBTN.OnOpen = [this] { VersCheckDisableWDEnableBTN_Open(); };
    VersCheckDisableWDEnableBTN.OnAction = [this] { VersCheckDisableWDEnableBTN_Action(); };
}

VersionCheckDisableWD::~VersionCheckDisableWD() = default;

void VersionCheckDisableWD::VersCheckDisableWDokBTN_Action() { Close(); }

void VersionCheckDisableWD::VersCheckDisableWDEnableBTN_Action() {
    App& app = theApp();
    app.autocheckforupdates = true;
    if (app.checktimer) app.checktimer->SetMode(fw::Timer::ModeMultiple);
    Close();
}
