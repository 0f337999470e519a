// The Updates pane: the weekly check switch, Check Now and the last outcome.
#include "app/App.h"
#include "framework/ui/ProgressWheel.h"
#include "prefswindow/PrefsWindow.h"
#include "prefswindow/PrefsWindowTexts.h"
#include "updatecheck/VCLocales.h"
#include "updatecheck/myVersionCheck.h"

#include <QLocale>

#include <utility>

using namespace PrefsWindowTexts;

namespace {

QString UpdateFoundText() { return VCLocales::kPreferencesWDUpdateFoundTEXT(); }

}  // namespace

void PrefsWindow::EnableVersionCheckBox_Action() {
    // Decides at the next launch; the running timer keeps its mode.
    theApp().autocheckforupdates = EnableVersionCheckBox.Value();
}

void PrefsWindow::CheckVersionButton_Action() {
    mFocusBeforeCheck = FocusControl();
    EnableControls(false);
    CheckVersionWheel.SetVisible(true);
    theApp().CheckVersion(mPrefsCVEvent.get(), false);
}

void PrefsWindow::EnableControls(bool enabled) {
    for (fw::Control* control : Controls()) {
        if (dynamic_cast<fw::ProgressWheel*>(control) == nullptr) control->SetEnabled(enabled);
    }
}

// A failed check reads here as the dialog of a check from the menu says it.
QString PrefsWindow::OutcomeText(const QString& name, qint32 error) {
    if (name != QLatin1String("Error")) return UpdateFoundText();
    return myVersionCheck::ErrorMessage(error);
}

void PrefsWindow::PrefsCVEvent_EventFired(const QString& name) {
    if (IsClosed()) return;
    // The update-found window, closed by now, may have switched the weekly check off.
    if (name != QLatin1String("Error")) EnableVersionCheckBox.SetValue(theApp().autocheckforupdates);
    CheckStatusInfo.SetText(kStatusTEXT() + OutcomeText(name, PrefsCVEventError()));
    CheckVersionWheel.SetVisible(false);
    EnableControls(true);
    if (fw::Control* focus = std::exchange(mFocusBeforeCheck, nullptr)) focus->GiveFocusBack();
}

qint32 PrefsWindow::PrefsCVEventError() const { return mPrefsCVEvent->Error; }

void PrefsWindow::DetachNotifier() { mPrefsCVEvent->EventFired = nullptr; }

QString PrefsWindow::StatusLine() const {
    const std::optional<fw::Date>& last = theApp().lastupdatecheck;
    if (!last || last->TotalSeconds() == 0) return kStatusTEXT() + kNeverCheckedTEXT();
    const QDateTime when = last->ToDateTime().toLocalTime();
    const QLocale locale;
    QString text = kLastCheckTEXT();
    const QString timeMark = QStringLiteral("<?TME>");
    if (const qsizetype at = text.indexOf(timeMark); at >= 0) {
        text.replace(at, timeMark.size(), locale.toString(when.time(), QLocale::ShortFormat));
    }
    const QString dateMark = QStringLiteral("<?DTE>");
    if (const qsizetype at = text.indexOf(dateMark); at >= 0) {
        text.replace(at, dateMark.size(), locale.toString(when.date(), QLocale::LongFormat));
    }
    return kStatusTEXT() + text;
}
