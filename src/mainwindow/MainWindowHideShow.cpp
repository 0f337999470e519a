// Hiding and showing: the switch that turns the current item invisible or
// visible, the passes over the whole list, and the message for each refusal.
// Nothing here writes the catalog; it records the new states at its next save.
#include "mainwindow/MainWindow.h"

#include "app/App.h"
#include "app/Dranul_Error_Hadling.h"
#include "controls/ButtonList.h"
#include "controls/FolderDescription.h"
#include "controls/Switch.h"
#include "framework/core/Application.h"
#include "framework/core/CriticalSection.h"
#include "framework/core/Yield.h"
#include "framework/ui/MessageDialog.h"
#include "mainwindow/MainWindowTexts.h"
#include "model/Veilnest.h"
#include "platform/OneLook.h"

#include <QDir>

#include <algorithm>
#include <cstdio>

using namespace MainWindowTexts;

namespace {

// Where the record stands in the list now, -1 once it has been removed. A
// walk over the rows finds it at once where it expects it (`hint`), and looks
// through the list only when the list has changed meanwhile.
int IndexOf(const std::shared_ptr<Veilnest>& item, int hint = -1) {
    const auto& items = theApp().sf;
    if (hint >= 0 && std::size_t(hint) < items.size() && items[std::size_t(hint)] == item) return hint;
    const auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? -1 : int(found - items.begin());
}

// At a quit nobody can answer (a logout, a termination signal), the session
// ends the process soon: showing the items is of no use to anyone then, and
// the hiding stops when its time is up, so that the list and the settings are
// still saved.
bool GivesWayToAnUnattendedQuit(bool hiding) {
    return hiding ? fw::Application::QuitOverdue() : !fw::Application::CanAskUser();
}

}  // namespace

bool MainWindow::SwitchButton_Action(bool value) {
    // While the panel puts the switch into the item's state the switch only moves.
    if (Initing) return false;
    return !HideAndShowFolder(!value);
}

bool MainWindow::HideAndShowFolder(bool hide) {
    try {
        const std::shared_ptr<Veilnest> item = mVeilnest;
        qint32 code = Veilnest::kDone;
        if (hide && item->FolderVisible()) {
            code = item->Hide();
            if (code == Veilnest::kDone) foldericon->Hide();
        } else if (!hide && !item->FolderVisible()) {
            code = item->Show();
            if (code == Veilnest::kDone) {
                foldericon->Show();
                Work.NoteShown(item);
            }
        }
        if (code != Veilnest::kDone) {
            FolderError(item, code, hide);
            return false;
        }
        // The row of the item that changed follows it now: a selection changed
        // during the cross-fade would otherwise leave it showing the old state.
        const int row = IndexOf(item);
        if (row >= 0) UpdateListItem(row);
        return true;
    } catch (...) {
        Dranul_Error_Hadling::CatchAndHandleTheError(std::current_exception());
        return false;
    }
}

void MainWindow::foldericon_AnimationComplete() { UpdateListItem(); }

void MainWindow::HideFolder(const std::shared_ptr<Veilnest>& item) {
    try {
        const qint32 code = item->Hide();
        if (code != Veilnest::kDone) FolderError(item, code, true);
    } catch (...) {
        Dranul_Error_Hadling::CatchAndHandleTheError(std::current_exception());
    }
}

void MainWindow::ShowFolder(const std::shared_ptr<Veilnest>& item) {
    try {
        const qint32 code = item->Show();
        if (code != Veilnest::kDone) FolderError(item, code, false);
    } catch (...) {
        Dranul_Error_Hadling::CatchAndHandleTheError(std::current_exception());
    }
}

void MainWindow::HideFolders() { ChangeAllFolders(true); }

void MainWindow::ShowFolders() { ChangeAllFolders(false); }

MainWindow::PassScope::PassScope(MainWindow& window, WindowWork::Pass pass)
    : mWindow(window), mStarted(window.Work.Begin(pass)) {}

MainWindow::PassScope::~PassScope() {
    if (mStarted) mWindow.AfterPass(mWindow.Work.End());
}

void MainWindow::ChangeAllFolders(bool hide) {
    // Handlers run inside a pass (it gives way to the event loop after every
    // item), but what could start a second one there waits for its end: the
    // delay timer's show-all, a close's hiding of everything. The pass is
    // declared before the lock, so a close asked for during the pass is asked
    // again only once the pass has let go of the lock.
    const PassScope pass(*this, hide ? WindowWork::Pass::HideAll : WindowWork::Pass::ShowAll);
    if (!pass.Started()) return;
    const fw::CriticalSectionGuard busy(*Busy);
    // The pass walks the list as it stood when it began: an item removed
    // while the pass waits in a dialog or yields is skipped, and no index can
    // run past the end of the shortened list.
    const std::vector<std::shared_ptr<Veilnest>> items = theApp().sf;
    // The rows are walked in step with the copy: each item is looked for
    // where the one before it stood, plus one, so the list is searched only
    // after a removal.
    int expected = 0;
    for (const std::shared_ptr<Veilnest>& item : items) {
        if (GivesWayToAnUnattendedQuit(hide)) {
            // What is left stays as it is; the switch step and the items
            // shown meanwhile are hiding too, so they go with it (the pass's
            // end forgets them).
            return;
        }
        {
            // The item's checks, its change and its row's redraw ask after
            // the same paths and the same .hidden list, which may name
            // thousands: each is read once per item.
            const plat::OneLook::Scope oneLook;
            const int row = IndexOf(item, expected);
            if (row >= 0) expected = row + 1;
            const bool due = row >= 0 && item->FolderVisible() == hide;
            // Hidden by its dot but not by its line (a hide cut short): counted
            // as hidden everywhere, so only the item operation finishes it.
            const bool unfinished = row >= 0 && hide && !due && item->LacksHiddenLine();
            if (due || unfinished) {
                if (due && FoldersList->Selected(row) && SwitchButton->Value() == hide) {
                    // The selected item goes through the switch, with its animations.
                    SwitchButton->SetValue(!hide);
                } else {
                    // Also the selected item when the switch already stands where the
                    // pass is going (the item changed outside the program): setting
                    // the switch would change nothing, and the item would be missed.
                    if (hide) {
                        HideFolder(item);
                    } else {
                        ShowFolder(item);
                    }
                    // A refusal's message may have let the user remove rows.
                    const int now = IndexOf(item, row);
                    if (now >= 0) {
                        UpdateListItem(now);
                        expected = now + 1;
                    }
                    if (item == mVeilnest) foldericon->Update();
                }
            }
        }
        fw::YieldToEventLoop();
    }
    // Shown by the user once the pass had hidden them, and no longer selected:
    // the switch step below reaches only the selected item.
    for (const std::weak_ptr<Veilnest>& shown : Work.TakeShown()) {
        const std::shared_ptr<Veilnest> item = shown.lock();
        if (!hide || !item || item == mVeilnest || IndexOf(item) < 0 || !item->FolderVisible()) continue;
        HideFolder(item);
        const int now = IndexOf(item);
        if (now >= 0) UpdateListItem(now);
    }
    // A last try for the selected item when its hiding was refused; with no
    // current item this only turns the switch off.
    if (hide) SwitchButton->SetValue(false);
}

void MainWindow::FolderError(qint32 code) { FolderError(mVeilnest, code); }

void MainWindow::FolderError(const std::shared_ptr<Veilnest>& item, qint32 code) { FolderError(item, code, false); }

void MainWindow::FolderError(const std::shared_ptr<Veilnest>& item, qint32 code, bool hiding) {
    fw::MessageDialog d;
    QString message;
    QString explanation;
    switch (code) {
    case Veilnest::kNoItem:
        message = kMacAliasRecordErrorExplain1() + QStringLiteral("“") + (item ? item->FolderTitle() : QString()) +
                  QStringLiteral("”.");
        explanation = kMacAliasRecordErrorExplain2();
        if (item && !item->NoticeMissingFolder) {
            item->NoticeMissingFolder = true;
            SwitchButton->Enable(false);
            RefreshWin();
            foldericon->Update();
        }
        break;
    case Veilnest::kDotNameExists:
        message = KFolderExistsExplain1();
        explanation = KFolderExistsExplain2();
        break;
    case Veilnest::kAccessDenied:
        message = kPermissionsAlertBoxExplain1();
        explanation = kPermissionsAlertBoxExplain2();
        break;
    case Veilnest::kLocked:
        message = kLockedAlertBoxExplain1();
        explanation = kLockedAlertBoxExplain2();
        break;
    case Veilnest::kRootLevel:
        message = kRootFolderAlertBoxExplain1();
        explanation = kRootFolderAlertBoxExplain2();
        break;
    case Veilnest::kNotChangedParentLocked:
        message = hiding ? kParentLockedExplain1() : kParentLockedAfterHidingExplain1();
        explanation = kLockedAlertBoxExplain2();
        break;
    case Veilnest::kNotChangedParentUnlocked:
    default:
        message = kUnexpectedErrorExplain1();
        break;
    case Veilnest::kNameTooLongToHide:
        message = kNameTooLongExplain1();
        explanation = kNameTooLongExplain2();
        break;
    case Veilnest::kNameHoldsLineBreak:
        message = kLineBreakExplain1();
        explanation = kRenameInFileManagerExplain2();
        break;
    case Veilnest::kNameNotText:
        message = kNameNotTextExplain1();
        explanation = kRenameInFileManagerExplain2();
        break;
    case Veilnest::kHoldsApplication:
        message = kHideappfoldererroralertexplanation1();
        explanation = kHideappfoldererroralertexplanation2();
        break;
    }
    if (!fw::Application::CanAskUser()) {
        // Nobody is there to answer (a logout, a termination signal): the
        // item stays as it is, and the log says which one and why.
        const QString path = item ? QDir(item->FolderPath).filePath(item->FolderTitle()) : QString();
        std::fprintf(stderr, "%s: %s %s\n", qPrintable(path), qPrintable(message), qPrintable(explanation));
        return;
    }
    d.SetMessage(message);
    d.SetExplanation(explanation);
    d.ShowModal(this);
}
