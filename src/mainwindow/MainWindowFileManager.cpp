// Handing an item to the file manager (reveal and open), the preview's
// pointer feedback, Edit > Copy of the item's path, and the box that asks for
// a launch password.
#include "mainwindow/MainWindow.h"

#include "app/App.h"
#include "app/EnterPasswordWindow.h"
#include "controls/ButtonList.h"
#include "controls/FolderDescription.h"
#include "controls/Switch.h"
#include "framework/core/Timer.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/Keyboard.h"
#include "framework/ui/MessageDialog.h"
#include "mainwindow/MainWindowTexts.h"
#include "model/AEFinder.h"
#include "model/AppSettings.h"
#include "model/Veilnest.h"

// ---- The file manager ----

bool MainWindow::_MENUFileReveal_Action() {
    if (mVeilnest->FolderVisible()) RevealInFinder();
    return false;
}

void MainWindow::RevealInFinder() {
    if (FastUpdateWithAliasRecord()) {
        RevealInFinder(f);
    } else {
        FolderError(Veilnest::kNoItem);
    }
}

void MainWindow::RevealInFinder(const fw::FolderItemPtr& item) {
    if (!item) return;
    AEFinder finder;
    finder.Undelivered = &MainWindow::TellNotShown;
    finder.RevealInFinder(item);
    if (!finder.Sent) fw::Beep();
}

void MainWindow::ShowInFinder() {
    if (FastUpdateWithAliasRecord()) {
        // Opened as it is: a hidden item stays hidden.
        AEFinder finder;
        finder.Undelivered = &MainWindow::TellNotShown;
        finder.OpenInFinder(f);
        if (!finder.Sent) fw::Beep();
    } else {
        FolderError(Veilnest::kNoItem);
    }
}

void MainWindow::TellNotShown() {
    // The beep is for a request that couldn't go out; this one went out and
    // came to nothing later, when the user may be doing something else.
    fw::MessageDialog d;
    d.SetIcon(fw::MessageDialog::Icon::Caution);
    d.SetMessage(MainWindowTexts::kNotShownInFileManager());
    d.SetExplanation(MainWindowTexts::kNoFileManagerExplain());
    d.ShowModal();
}

void MainWindow::FoldersList_ButtonAction(int row) {
    if (row < 0 || row >= int(theApp().sf.size())) return;
    RevealInFinder(theApp().sf[size_t(row)]->Folder());
}

void MainWindow::FoldersList_DoubleClick(int modifier) {
    // Without a selected row there is no item to open; and once everything
    // was hidden for the quit, nothing may come back into view before it.
    if (FoldersList->ListIndex() < 0 || Work.Delayed() == WindowWork::Tick::Close) return;
    if (!mVeilnest->FolderVisible() && theApp().ShowOnDoubleClick) {
        SwitchButton->SetValue(true);
        if (Work.DelayOpen()) {
            // A pending show-all gives way: only the open runs at the tick.
            DelayTimer->SetMode(fw::Timer::ModeSingle);
        } else {
            // The close armed meanwhile keeps its turn; the item opens now instead.
            ShowInFinder();
        }
    } else if (mVeilnest->FolderVisible() || modifier == 1) {
        ShowInFinder();
    }
}

// ---- The preview ----

void MainWindow::foldericon_MouseOver() {
    if (mVeilnest->FolderVisible() || fw::Keyboard::AsyncOptionKey()) {
        foldericon->SetMouseCursor(fw::Cursors::PointingHand());
    }
}

void MainWindow::foldericon_MouseOutside() {
    foldericon->SetTextUnderline(false);
    foldericon->SetMouseCursor(std::nullopt);
}

void MainWindow::foldericon_MouseExit() { foldericon_MouseOutside(); }

void MainWindow::foldericon_Action() { ShowInFinder(); }

// ---- Edit > Copy ----

bool MainWindow::FoldersList_Copy() {
    const fw::FolderItemPtr item = mVeilnest ? mVeilnest->Folder() : nullptr;
    if (!item) return false;
    fw::Clipboard::SetText(item->AbsolutePath());
    return true;
}

// ---- Require password ----

void MainWindow::RequirePasswordcheckbox_Action() {
    // Putting the stored setting into the box asks and saves nothing.
    if (!Inited) return;
    if (RequirePasswordcheckbox->Value()) EnterPasswordWindow::Instance()->ShowModalWithin(*this);
    App& app = theApp();
    app.RequirePassword = RequirePasswordcheckbox->Value();
    // The catalog writer waits for a save thread that is writing, so the two
    // writes of the file never overlap.
    app.SavePrefs();
}

void MainWindow::FolderPanel_Change() {}

void MainWindow::VersionCheckEventNotificator1_EventFired(const QString&) {}
