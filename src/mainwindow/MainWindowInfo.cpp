// Placeholder bodies for the item info panel; its real version replaces this file.
#include "mainwindow/MainWindow.h"

void MainWindow::InfoTriangle_Action() {}
void MainWindow::CancelCalcButton_Open() {}
void MainWindow::CancelCalcButton_Action() {}
void MainWindow::FolderInfo_Open() {}
void MainWindow::fn_DirectoryChanged(qint32 eventMask, qint32 eventCount) {
    (void)eventMask;
    (void)eventCount;
}
void MainWindow::CursorTimer_Action() {}
bool MainWindow::_MENUFileGetInfo_Action() { return false; }
bool MainWindow::_MenuFileUpdateInfo_Action() { return false; }
void MainWindow::ProcessInfo() {}
void MainWindow::RefreshWin() {}
void MainWindow::ResetInfo(bool dir) { (void)dir; }
void MainWindow::UpdateFolderInfos(bool show) {
    (void)show;
    UpdateVeilnest();
}
void MainWindow::ShowInfoControls(bool show) { (void)show; }
