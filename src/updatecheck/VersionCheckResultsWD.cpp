#include "updatecheck/VersionCheckResultsWD.h"

#include "app/App.h"
#include "framework/core/Locale.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Place.h"
#include "model/BundlePictures.h"
#include "updatecheck/Cron.h"
#include "updatecheck/VCLocales.h"
#include "updatecheck/VersionCheckDisableWD.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>

namespace {

VEILNEST_FIXED_TEXT(kDisableChecking, "Disable Checking")
VEILNEST_FIXED_TEXT(kLater, "Later")
VEILNEST_FIXED_TEXT(kDownload, "Download")

fw::SingleWindow<VersionCheckResultsWD>& Single() {
    static fw::SingleWindow<VersionCheckResultsWD> single;
    return single;
}

}  // namespace

std::shared_ptr<VersionCheckResultsWD> VersionCheckResultsWD::Instance() {
    std::shared_ptr<VersionCheckResultsWD> window = Single().Get();
    window->EnsureOpen();
    return window;
}

std::shared_ptr<VersionCheckResultsWD> VersionCheckResultsWD::Existing() { return Single().Existing(); }

VersionCheckResultsWD::VersionCheckResultsWD()
    : fw::Window(Kind::MovableModal),
      VersChecResWDdisableBTN(*this, kDisableChecking()),
      VersChecResWDcancBTN(*this, kLater()),
      VersChecResWDokBTN(*this, kDownload()),
      TitleText(*this),
      UpdateText(*this),
      Canvas1(*this) {
    SetTitle(QString());
    SetSize(455, 348);
    SetResizable(false);
    SetPlacement(Placement::ParentWindowScreen);
    SetBackColor(Qt::white);
    SetCloseBox(true);
    SetMinimizeButton(true);
    SetZoomIcon(false);

    fw::Place(VersChecResWDdisableBTN, "VersChecResWDdisableBTN", 20, 306, 160, 20,
              [this] { VersChecResWDdisableBTN_Action(); });
    VersChecResWDdisableBTN.OnOpen = [this] { VersChecResWDdisableBTN_Open(); };

    fw::Place(VersChecResWDcancBTN, "VersChecResWDcancBTN", 224, 306, 100, 20,
              [this] { VersChecResWDcancBTN_Action(); });
    VersChecResWDcancBTN.SetCancel(true);

    fw::Place(VersChecResWDokBTN, "VersChecResWDokBTN", 335, 306, 100, 20, [this] { VersChecResWDokBTN_Action(); });
    VersChecResWDokBTN.SetDefault(true);
    // It opens on the button Return presses, its ring showing, not on the
    // first one made, which would switch the checks off at a stray Space.
    VersChecResWDokBTN.SetKeyboardFocus();

    fw::Place(TitleText, "TitleText", 96, 35, 339, 56);
    TitleText.SetTextSize(14);
    TitleText.SetBold(true);
    TitleText.SetMultiline(true);
    TitleText.SetTextColor(Qt::black);
    // A long title is cut at the box's bottom edge, read from the top.
    TitleText.Label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    fw::Place(UpdateText, "UpdateText", 20, 97, 415, 190);
    UpdateText.SetReadOnly(true);
    QPlainTextEdit* editor = UpdateText.Editor();
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->setTabChangesFocus(true);

    fw::Place(Canvas1, "Canvas1", 20, 15, 70, 70);
    Canvas1.SetAcceptFocus(false);
    Canvas1.SetBackdrop(UpdateIcon1());

    Timer1.OnAction = [this] { Timer1_Action(); };
    Timer1.SetPeriod(kBlinkMs);
    Timer1.SetMode(fw::Timer::ModeMultiple);
}

VersionCheckResultsWD::~VersionCheckResultsWD() = default;

bool VersionCheckResultsWD::IsWebAddress(const QString& address) {
    for (QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void VersionCheckResultsWD::VersChecResWDdisableBTN_Open() {
    VersChecResWDdisableBTN.SetEnabled(theApp().autocheckforupdates);
}

void VersionCheckResultsWD::VersChecResWDdisableBTN_Action() {
    App& app = theApp();
    app.autocheckforupdates = false;
    if (app.checktimer) app.checktimer->SetMode(fw::Timer::ModeOff);
    Close();
    VersionCheckDisableWD::Instance()->ShowModal();
}

void VersionCheckResultsWD::VersChecResWDcancBTN_Action() { Close(); }

void VersionCheckResultsWD::VersChecResWDokBTN_Action() {
    // The address comes from the network: only a web address goes to the
    // browser, never a file or another program's scheme. A versions file
    // often puts it on a line of its own between its tags.
    const QString address = updateURL.trimmed();
    const bool web = IsWebAddress(address);
    if (web) fw::ShowURL(address);
    Close();
    // Said, or Download would seem to have done nothing at all.
    if (!web) fw::MsgBox(VCLocales::kNotWebAddress());
}

void VersionCheckResultsWD::Timer1_Action() {
    const fw::PicturePtr first = UpdateIcon1();
    Canvas1.SetBackdrop(Canvas1.Backdrop() == first ? UpdateIcon2() : first);
}
