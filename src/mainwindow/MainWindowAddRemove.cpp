// Adding items to the list (the "+" button's open dialog and drops on the
// list), removing them, and saving the list in the background.
#include "mainwindow/MainWindow.h"

#include "app/AlertClass.h"
#include "app/App.h"
#include "app/Dranul_Error_Hadling.h"
#include "app/Locales.h"
#include "controls/ButtonList.h"
#include "controls/PictButton.h"
#include "controls/ChooseFolderItems.h"
#include "framework/core/Application.h"
#include "framework/core/CriticalSection.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Yield.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/Keyboard.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/PagePanel.h"
#include "mainwindow/InfoPanel.h"
#include "mainwindow/MainWindowTexts.h"
#include "mainwindow/SaveThread.h"
#include "model/AppSettings.h"
#include "model/FoldersCatalog.h"
#include "model/FoldersManagement.h"
#include "model/Veilnest.h"
#include "platform/OneLook.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <sys/stat.h>

using namespace MainWindowTexts;

namespace {

// A volume: the top folder of a mounted file system. It can't be hidden by a
// name of its own, so it is never listed.
bool IsVolume(const fw::FolderItemPtr& f) {
    struct stat item {};
    if (plat::OneLook::Stat(f->NativePath().toLocal8Bit(), false, item) != 0 || !S_ISDIR(item.st_mode)) return false;
    const fw::FolderItemPtr parent = f->Parent();
    if (!parent) return true;  // "/"
    struct stat above {};
    if (plat::OneLook::Stat(parent->NativePath().toLocal8Bit(), true, above) != 0) return false;
    return above.st_dev != item.st_dev;
}

// One of the program's alerts: the message and its explanation, and the buttons.
qint32 Alert(const QString& message, const QString& explanation, const QString& captions, qint32 defaultButton,
             qint32 cancelButton = 0) {
    AlertClass alert;
    alert.WinTitle = QString();
    alert.DefaultButton = defaultButton;
    alert.CancelButton = cancelButton;
    alert.GetChoice(message + QLatin1Char(';') + explanation, captions);
    return alert.ChosenButton;
}

}  // namespace

// ---- Adding ----

void MainWindow::AddButton_Action() { ChooseFolder(); }

fw::FolderItemPtr MainWindow::ChooseFolder() {
    cfm = std::make_shared<ChooseFolderItems>();
    cfm->DontResolveAlias = true;
    cfm->Multiple = true;
    // Invisible items are offered only while Option is held as "+" is clicked.
    cfm->AllowHiddenItems = fw::Keyboard::AsyncOptionKey();
    cfm->Message = kSelectFolderPrompt();
    cfm->Parent = this;
    cfm->Show();
    return nullptr;
}

void MainWindow::FoldersList_DropObject(const std::vector<fw::FolderItemPtr>& dropped, int, int) {
    // The drag's items come in one list, read from the drag before this
    // handler runs: the work, and the yields, are in adding them.
    AddFolderItems(dropped);
}

void MainWindow::AddFolderItems(const std::vector<fw::FolderItemPtr>& items) {
    // A closed window has handed its list over and saved it: what came too
    // late (its close lets nothing through while items are on their way, but
    // a refused launch closes at once) has no list to go to.
    if (IsClosed()) return;
    // A batch under way takes these on after its own items; any other pass
    // has them added at its end.
    if (!Work.QueueAdds(items)) return;
    // The batch is a pass: it gives way to the event loop between its items,
    // and what must not run inside it waits for its end. The window may be
    // closed meanwhile (a logout); it lives until the batch has stopped.
    const std::shared_ptr<fw::Window> keep = weak_from_this().lock();
    const PassScope pass(*this, WindowWork::Pass::AddBatch);
    FoldersManagement::ListedItems listed;
    bool added = false;
    // At a quit nobody can answer (a logout, a termination signal) the batch
    // stops adding once the quit's time is up, as the hiding at quit does, so
    // that the quit still saves in time; it saves what was added by then.
    bool cutByQuit = false;
    while (Work.AddsWaiting()) {
        if (fw::Application::QuitOverdue()) {
            cutByQuit = true;
            break;
        }
        const fw::FolderItemPtr item = Work.TakeAdd();
        // One item that can't be read stops neither the others nor the save.
        try {
            if (AddFolder(item, listed)) added = true;
        } catch (...) {
            Dranul_Error_Hadling::CatchAndHandleTheError(std::current_exception());
        }
        if (!Work.AddsWaiting()) break;
        fw::YieldToEventLoop();
        if (IsClosed()) break;
    }
    Work.DropAdds();
    if (added && !IsClosed()) {
        // Rows are only ever appended, so the last row is the one added last,
        // or, when the user removed that one meanwhile, the closest before it.
        if (FoldersList->LastIndex() >= 0) FoldersList->SetListIndex(FoldersList->LastIndex());
        // The quit that cut the batch saves the list itself; a save started
        // here would only hold it up, since its close waits for a running one.
        if (!cutByQuit) Saveit();
    }
}

bool MainWindow::AddFolder(const fw::FolderItemPtr& f, FoldersManagement::ListedItems& listed) {
    if (!CheckFolder(f, listed)) return false;
    // The record is built before the list changes: an item that can't be read
    // leaves the list and its rows as they were.
    auto record = std::make_shared<Veilnest>(f);
    if (FolderPanel->Value() == 1) {
        FolderPanel->SetValue(0);
        RemoveButton->SetEnabled(true);
        RemoveButton->SetMouseCursor(std::nullopt);
    }
    theApp().sf.push_back(record);
    listed.Added(f);
    FoldersList->AddRow(record->FolderTitle());
    // Title, icon, mask and status, as every row shows them.
    UpdateListItem(FoldersList->LastIndex());
    return true;
}

bool MainWindow::CheckFolder(const fw::FolderItemPtr& f, FoldersManagement::ListedItems& listed) {
    if (!f) return false;
    if (IsVolume(f)) {
        fw::Beep();
        return false;
    }
    QString reason;
    switch (FoldersManagement::TestPath(f, listed)) {
    case FoldersManagement::kMayBeAdded:
        return true;
    case FoldersManagement::kAlreadyListed:
        reason = kInListfolderselectederroralertexplanation1();
        break;
    case FoldersManagement::kIsApplication:
        reason = kAppSelectedErrorAlertExplanation();
        break;
    case FoldersManagement::kHoldsRunningProgram:
        reason = kappfolderselectederroralertexplanation1();
        break;
    case FoldersManagement::kNameNotText:
        reason = kNameNotTextSelectedErrorAlertExplanation();
        break;
    default:
        reason = kFolderSelectedErrorAlertExplanation1();
        break;
    }
    Alert(reason, kFolderSelectedErrorAlertExplanation2(), fw::OkCaption(), 1);
    return false;
}

// ---- Removing ----

void MainWindow::RemoveButton_Action() { doRemove(); }

void MainWindow::FoldersList_Delete() { doRemove(); }

void MainWindow::foldericon_DraggedOut() { doRemove(); }

void MainWindow::doRemove() {
    if (!ConfirmRemove()) return;
    RemoveFolder();
    if (FoldersList->ListCount() != 0) {
        if (FoldersList->ListIndex() < 0) {
            FoldersList->SetListIndex(FoldersList->ListCount() - 1);
        } else {
            FoldersList->ForceChange();
        }
    } else {
        FolderPanel->SetValue(1);
        RemoveButton->SetEnabled(false);
    }
}

bool MainWindow::ConfirmRemove() {
    if (FoldersList->ListIndex() < 0) return false;
    if (mVeilnest->FolderVisible()) return true;
    if (mVeilnest->FolderMissing) {
        return Alert(KRemoveMissingFolderAlert(), kRemoveMissingFolderExplanation(),
                     KRemove() + QLatin1Char(';') + Locales::kCancel(), 2, 2) == 1;
    }
    Alert(KRemoveHiddenFolderAlert(), kRemoveHiddenFolderExplanation(), fw::OkCaption(), 1);
    return false;
}

void MainWindow::RemoveFolder() {
    mInfo->CancelComputation();
    const int row = FoldersList->ListIndex();
    if (row < 0 || row >= int(theApp().sf.size())) return;
    // A save or a pass over the list that is under way walks its own copy of
    // the list, so the entry can go at once.
    theApp().sf.erase(theApp().sf.begin() + row);
    FoldersList->RemoveRow(row);
    Saveit();
}

// ---- Saving ----

void MainWindow::Saveit() {
    if (st && st->State() == fw::Thread::Running) {
        // The running save has taken its copy of the list already: it writes
        // once more when it is done, so this change isn't left for the next one.
        SaveAgain = true;
        return;
    }
    st = SaveThread::Start(std::dynamic_pointer_cast<MainWindow>(weak_from_this().lock()));
}

void MainWindow::SaveData() {
    const fw::CriticalSectionGuard busy(*Busy);
    try {
        do {
            SaveAgain = false;
            FoldersManagement::SetFoldersInfo();
        } while (SaveAgain);
    } catch (const fw::ThreadEndException&) {
        throw;  // the thread is being ended, not failing
    } catch (const std::exception& e) {
        SaveAgain = false;
        // Told on the event loop: a dialog opened on the save thread would
        // hold up every other thread until it is closed.
        const QString failure = AppSettings::CatalogSaveFailure(e);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [failure] { fw::MsgBox(failure); }, Qt::QueuedConnection);
    }
}
