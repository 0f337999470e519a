#include "updatecheck/myVersionCheck.h"

#include "app/App.h"
#include "app/Locales.h"
#include "framework/ui/MessageDialog.h"
#include "updatecheck/Cron.h"
#include "updatecheck/VersionCheckEventNotificator.h"
#include "updatecheck/VersionCheckResultsWD.h"
#include "updatecheck/VersionsReply.h"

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
        return QStringLiteral("No new software update is available.");
    case 1:
        return QStringLiteral("An error occured: remote version file error.");
    case 100:
        return QStringLiteral("An error occured: Open Transport not installed.");
    case 101:
        return QStringLiteral("An error occured while opening connection.");
    case 103:
        return QStringLiteral("An error occured: server not found.");
    case 104:
        return QStringLiteral("connection dropped.");
    case -1:
        return QStringLiteral("An error occured during connection.");
    default:
        return QStringLiteral("unknown error. (") + QString::number(code) + QStringLiteral(")");
    }
}

QString myVersionCheck::ErrorExplanation(qint32 code) {
    if (code != 0) return QString();
    // The question marks are escaped so that no trigraph is read into them.
    const QString placeholder = QStringLiteral("<\?\?\?\?>");
    QString text = QStringLiteral("You have the latest available version of ") + placeholder + QStringLiteral(".");
    return text.replace(placeholder, QStringLiteral("Veilnest"));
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
