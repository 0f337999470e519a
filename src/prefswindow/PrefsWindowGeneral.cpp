// The General pane: four options mirrored from the application's settings.
#include "app/App.h"
#include "app/Locales.h"
#include "framework/ui/MessageDialog.h"
#include "prefswindow/AssistiveAccess.h"
#include "prefswindow/PrefsWindow.h"
#include "prefswindow/PrefsWindowTexts.h"

#include <QScopedValueRollback>

using namespace PrefsWindowTexts;

void PrefsWindow::AllVisibleAtOpenCheck_Action() {
    if (!inited) return;
    theApp().AllVisibleAtOpen = AllVisibleAtOpenCheck.Value();
}

void PrefsWindow::ShowOnDoubleClickCheck_Action() {
    if (!inited) return;
    theApp().ShowOnDoubleClick = ShowOnDoubleClickCheck.Value();
}

void PrefsWindow::AllInvisibleAtQuitCheck_Action() {
    if (!inited) return;
    if (AllInvisibleAtQuitCheck.Value()) {
        fw::MessageDialog confirm;
        confirm.CancelButton().caption = Locales::kCancel();
        confirm.CancelButton().visible = true;
        confirm.SetMessage(kMakeInvisibleAlertMessage());
        confirm.SetExplanation(kMakeInvisibleAlertExplanation());
        const bool confirmed = Ask(confirm) == fw::MessageDialog::Result::ActionButton;
        // Unticking runs this handler again, which stores false.
        AllInvisibleAtQuitCheck.SetValue(confirmed);
    }
    theApp().AllInvisibleAtQuit = AllInvisibleAtQuitCheck.Value();
}

fw::MessageDialog::Result PrefsWindow::Ask(fw::MessageDialog& question) {
    const QScopedValueRollback asking(mAsking, true);
    return question.ShowModal(this);
}

void PrefsWindow::ClearRecentsCheck_Action() {
    if (!inited) return;
    if (ClearRecentsCheck.Value() && !AssistiveAccess::UIEnabled()) {
        // Refused before anything shows; once access is on, the user ticks it again.
        ClearRecentsCheck.SetValue(false);
        fw::MessageDialog ask;
        ask.SetMessage(kUIElementsAlert());
        ask.ActionButton().caption = kOpenSystemPref();
        ask.CancelButton().caption = Locales::kCancel();
        ask.CancelButton().visible = true;
        if (Ask(ask) == fw::MessageDialog::Result::ActionButton) AssistiveAccess::OpenSystemUIPreferences();
    }
    theApp().ClearRecentsAtQuit = ClearRecentsCheck.Value();
}

void PrefsWindow::Activate() {
    App& app = theApp();
    // The main window's next activation comes from here and need not re-read its item.
    app.InternalCall = true;
    // The window comes to the front again as its own question goes, while
    // the handler that asked still waits for the answer. Loaded from the
    // settings now, the box asked about would be unticked, and the answer,
    // ticking it again, would run its handler again, which asks again. The
    // handler stores what was answered; nothing here is news meanwhile.
    if (mAsking) return;
    if (app.ClearRecentsAtQuit && !AssistiveAccess::UIEnabled()) {
        ClearRecentsCheck.SetValue(false);
        app.ClearRecentsAtQuit = false;
        fw::MsgBox(kUIElementsWasDisabledAlert());
    }
    RefreshControls();
}

void PrefsWindow::RefreshControls() {
    const App& app = theApp();
    // A box loaded with the value it has raises nothing, so a ticked
    // hide-at-quit box does not ask again at each activation.
    AllVisibleAtOpenCheck.SetValue(app.AllVisibleAtOpen);
    AllInvisibleAtQuitCheck.SetValue(app.AllInvisibleAtQuit);
    ShowOnDoubleClickCheck.SetValue(app.ShowOnDoubleClick);
    ClearRecentsCheck.SetValue(AssistiveAccess::UIEnabled() && app.ClearRecentsAtQuit);
    CheckStatusInfo.SetText(StatusLine());
}
