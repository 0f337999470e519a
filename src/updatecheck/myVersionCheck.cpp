#include "updatecheck/myVersionCheck.h"

#include "app/App.h"
#include "app/Locales.h"
#include "framework/core/Locale.h"
#include "framework/ui/MessageDialog.h"
#include "updatecheck/Cron.h"
#include "updatecheck/VersionCheckEventNotificator.h"
#include "updatecheck/VersionCheckResultsWD.h"
#include "updatecheck/VersionsReply.h"

namespace {

// The outcomes are told in English in every language.
VEILNEST_FIXED_TEXT(kNoUpdate, "No new software update is available.")
VEILNEST_FIXED_TEXT(kVersionFileError, "An error occured: remote version file error.")
VEILNEST_FIXED_TEXT(kNoOpenTransport, "An error occured: Open Transport not installed.")
VEILNEST_FIXED_TEXT(kOpeningFailed, "An error occured while opening connection.")
VEILNEST_FIXED_TEXT(kServerNotFound, "An error occured: server not found.")
VEILNEST_FIXED_TEXT(kConnectionDropped, "connection dropped.")
VEILNEST_FIXED_TEXT(kConnectionError, "An error occured during connection.")
VEILNEST_FIXED_TEXT(kUnknownError, "unknown error. (%1)")
VEILNEST_FIXED_TEXT(kLatestVersion, "You have the latest available version of <\?\?\?\?>.")

}  // namespace

myVersionCheck::myVersionCheck(VersionCheckEventNotificator* notifier, bool background)
    : Notificator(notifier) {
    if (notifier != nullptr) mNotifierLife = notifier->Life();
    Background = background;
    productName = QStringLiteral("Veilnest").remove(QStringLiteral("Dranul "));
    productVersion = QString::number(kVersionNumber);
    productLocalization = Locales::KLanguage();
    productTag = QStringLiteral("veilnest");
}

QString myVersionCheck::ErrorMessage(qint32 code) {
    switch (code) {
    case 0:
        return kNoUpdate();
    case 1:
        return kVersionFileError();
    case 100:
        return kNoOpenTransport();
    case 101:
        return kOpeningFailed();
    case 103:
        return kServerNotFound();
    case 104:
        return kConnectionDropped();
    case -1:
        return kConnectionError();
    default:
        return kUnknownError().arg(code);
    }
}

QString myVersionCheck::ErrorExplanation(qint32 code) {
    if (code != 0) return QString();
    // The question marks are escaped so that no trigraph is read into them.
    const QString placeholder = QStringLiteral("<\?\?\?\?>");
    return kLatestVersion().replace(placeholder, QStringLiteral("Veilnest"));
}

void myVersionCheck::CheckEnded() {
    App& app = theApp();
    // The date object keeps its identity; only its seconds move.
    if (app.lastupdatecheck) {
        app.lastupdatecheck->SetTotalSeconds(Cron::Now());
    } else {
        app.lastupdatecheck.emplace(Cron::Now());
    }
}

void myVersionCheck::Notify(qint32 code, const QString& name) {
    if (Notificator == nullptr || !mNotifierLife.Alive()) return;
    Notificator->Error = code;
    Notificator->FireEvent(name);
}

void myVersionCheck::doUpdateAvailable() {
    // A check may outlive the application object at the quit: nobody is left to tell.
    if (!AppState::Exists()) return;
    CheckEnded();
    // A second check that finds the update while the window is still up
    // leaves that window as it is rather than showing it twice.
    if (!VersionCheckResultsWD::Existing()) {
        std::shared_ptr<VersionCheckResultsWD> window = VersionCheckResultsWD::Instance();
        window->TitleText.SetText(VersionsReply::Decode(updateTitle));
        window->UpdateText.SetText(VersionsReply::Decode(updateText));
        window->updateURL = VersionsReply::Decode(updateURL);
        window->ShowModal();
    }
    theApp().updateCheckinProgress = false;
    Notify(0, QStringLiteral("UpdateAvailable"));
}

void myVersionCheck::doError(qint32 code) {
    if (!AppState::Exists()) return;
    CheckEnded();
    theApp().updateCheckinProgress = false;
    if (Notificator != nullptr) {
        Notify(code, QStringLiteral("Error"));
        return;
    }
    if (Background) return;
    fw::MessageDialog dialog;
    dialog.SetMessage(ErrorMessage(code));
    dialog.SetExplanation(ErrorExplanation(code));
    dialog.ShowModal();
}
