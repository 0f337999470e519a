// Placeholder bodies for the window's item actions (hiding and showing,
// adding, removing, saving, file manager commands, clipboard, the password
// box); their real versions replace this file.
#include "mainwindow/MainWindow.h"

#include "framework/core/CriticalSection.h"
#include "model/FoldersCatalog.h"

// When the foldericon animation ends, the list is brought up to date through UpdateListItem.
void MainWindow::foldericon_AnimationComplete() { UpdateListItem(); }
// Returns false whatever value the switch brings.
bool MainWindow::SwitchButton_Action(bool value) {
    (void)value;
    return false;
}
// Answers true without touching any item, whichever way hide points.
bool MainWindow::HideAndShowFolder(bool hide) {
    (void)hide;
    return true;
}
void MainWindow::HideFolder(const VeilnestPtr& item) { (void)item; }
void MainWindow::ShowFolder(const VeilnestPtr& item) { (void)item; }
void MainWindow::HideFolders() {}
void MainWindow::ShowFolders() {}
// Neither overload shows or logs anything for the code it gets.
void MainWindow::FolderError(qint32 code) { (void)code; }
void MainWindow::FolderError(const VeilnestPtr& item, qint32 code) {
    (void)item;
    (void)code;
}

// The dropped items and the drop point are ignored, so nothing reaches the list.
void MainWindow::FoldersList_DropObject(const std::vector<fw::FolderItemPtr>& items, int x, int y) {
    (void)items;
    (void)x;
    (void)y;
}
void MainWindow::AddButton_Action() {}
// AddFolder and CheckFolder both answer false, so no item passes the check or is added.
bool MainWindow::AddFolder(const fw::FolderItemPtr& item) {
    (void)item;
    return false;
}
bool MainWindow::CheckFolder(const fw::FolderItemPtr& item) {
    (void)item;
    return false;
}
// Always nullptr, so no item is chosen.
fw::FolderItemPtr MainWindow::ChooseFolder() { return nullptr; }
void MainWindow::AddFolderItems(const std::vector<fw::FolderItemPtr>& items) { (void)items; }

void MainWindow::foldericon_DraggedOut() {}
void MainWindow::FoldersList_Delete() {}
void MainWindow::RemoveButton_Action() {}
// False, so no removal is ever confirmed.
bool MainWindow::ConfirmRemove() { return false; }
void MainWindow::doRemove() {}
void MainWindow::RemoveFolder() {}
void MainWindow::SaveData() {
    // The guard holds Busy for the whole write and lets go when SaveData returns, even through an
    // exception. SetFoldersInfo therefore never runs while another guard holds Busy.
    fw::CriticalSectionGuard hold(*Busy);
    FoldersManagement::SetFoldersInfo();
}
void MainWindow::Saveit() {}

void MainWindow::foldericon_Action() {}
void MainWindow::foldericon_MouseOver() {}
void MainWindow::foldericon_MouseOutside() {}
void MainWindow::foldericon_MouseExit() {}
void MainWindow::FoldersList_DoubleClick(qint32 modifier) { (void)modifier; }
// Returns false, and nothing goes to the clipboard.
bool MainWindow::FoldersList_Copy() { return false; }
void MainWindow::FoldersList_ButtonAction(qint32 row) { (void)row; }
// False, and no item is revealed.
bool MainWindow::_MENUFileReveal_Action() { return false; }
void MainWindow::ShowInFinder() {}
void MainWindow::RevealInFinder() {}
void MainWindow::RevealInFinder(const fw::FolderItemPtr& item) { (void)item; }

// Each of these handlers takes its argument and leaves the window as it is.
void MainWindow::VersionCheckEventNotificator1_EventFired(const QString& name) { (void)name; }
void MainWindow::FolderPanel_Change() {}
void MainWindow::RequirePasswordcheckbox_Action() {}
