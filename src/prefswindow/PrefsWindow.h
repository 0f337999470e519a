#pragma once

#include "framework/ui/CheckBox.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/PagePanel.h"
#include "framework/ui/ProgressWheel.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "prefswindow/PrefBackground.h"
#include "prefswindow/PrefButton.h"
#include "updatecheck/VersionCheckEventNotificator.h"

// MenuWindow is moving from app/ to controls/.
#include "controls/MenuWindow.h"

#include <QString>

#include <memory>


// The one preferences window: a toolbar with a button per pane above a page
// panel holding the General and the Updates pane. App::ShowPrefs makes it
// (App::PrefsWin finds it until it closes), calls InitWithPane and shows it.
class PrefsWindow : public MenuWindow {
public:
    PrefsWindow();
    ~PrefsWindow() override;

    // Places the window at the stored position, loads the controls from the
    // application's settings and selects the pane (counted from 0).
    void InitWithPane(qint32 pane);
    // Selects the pane's toolbar button unless that pane shows already; a
    // number no button stands for changes nothing.
    void SelectPane(qint32 pane);
    // Loads the General boxes and the status line from the settings.
    void RefreshControls();
    bool Inited() const { return inited; }

    // The outcome of a check started by Check Now: "UpdateAvailable", or
    // "Error" with the code in PrefsCVEventError().
    void PrefsCVEvent_EventFired(const QString& name);
    qint32 PrefsCVEventError() const;
    // The notifier the window's checks report to.
    VersionCheckEventNotificator& PrefsCVEvent() const { return *mPrefsCVEvent; }

    // The status-line text (after "Status: ") for a check's outcome.
    static QString OutcomeText(const QString& name, qint32 error);

    PrefBackground PrefsBkgd;
    PrefButton GeneralButton;
    PrefButton UpdatesButton;
    fw::PagePanel PrefsTab;
    fw::CheckBox EnableVersionCheckBox;
    fw::StaticText VersionCheckInfo;
    fw::StaticText CheckStatusInfo;
    fw::ProgressWheel CheckVersionWheel;
    fw::CheckBox AllVisibleAtOpenCheck;
    fw::CheckBox AllInvisibleAtQuitCheck;
    fw::CheckBox ShowOnDoubleClickCheck;
    fw::PushButton CheckVersionButton;
    fw::CheckBox ClearRecentsCheck;
    fw::StaticText StaticText1;

    static constexpr int kGeneralPane = 0;
    static constexpr int kUpdatesPane = 1;

protected:
    void CloseEvent() override;
    void Activate() override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void AddMenuHandlers();

    void GeneralButton_Open();
    void GeneralButton_Action();
    void UpdatesButton_Open();
    void UpdatesButton_Action();
    void PrefsTab_Change();
    void EnableVersionCheckBox_Action();
    void AllVisibleAtOpenCheck_Action();
    void AllInvisibleAtQuitCheck_Action();
    void ShowOnDoubleClickCheck_Action();
    void CheckVersionButton_Action();
    void ClearRecentsCheck_Action();

    // Both buttons' Open and Action handlers: they act on the button that raised the event.
    void PaneButtonOpen(PrefButton& button, qint32 index, fw::PicturePtr icon, fw::PicturePtr mask,
                        const QString& caption);
    void PaneButtonAction(PrefButton& button);
    // Shows a box's question as a sheet of the window and waits for the answer.
    fw::MessageDialog::Result Ask(fw::MessageDialog& question);
    // Every drawn control but the progress wheel.
    void EnableControls(bool enabled);
    QString StatusLine() const;
    // An outcome that arrives after the window closed is dropped.
    void DetachNotifier();

    bool inited = false;
    // A box's handler waits for the answer to its question (Ask): the boxes
    // hold the change asked about, which the settings don't have yet.
    bool mAsking = false;
    std::unique_ptr<VersionCheckEventNotificator> mPrefsCVEvent;
    // The control that had the focus when Check Now disabled every control,
    // which took it away; it gets it back when the check ends.
    fw::Control* mFocusBeforeCheck = nullptr;
};
