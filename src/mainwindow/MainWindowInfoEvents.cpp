// The window's handlers and methods of the item info panel. The panel is a
// class of its own (InfoPanel); these keep the window's names for them.
#include "mainwindow/MainWindow.h"

#include "mainwindow/InfoPanel.h"

void MainWindow::SetInfoTriangle(bool open) { mInfo->SetOpen(open); }

void MainWindow::InfoTriangle_Action() { mInfo->InfoTriangle_Action(); }

void MainWindow::CancelCalcButton_Open() { mInfo->CancelCalcButton_Open(); }

void MainWindow::CancelCalcButton_Action() { mInfo->CancelCalcButton_Action(); }

void MainWindow::FolderInfo_Open() { mInfo->FolderInfo_Open(); }

void MainWindow::fn_DirectoryChanged(qint32, qint32) { mInfo->fn_DirectoryChanged(); }

void MainWindow::CursorTimer_Action() { mInfo->CursorTimer_Action(); }

bool MainWindow::_MENUFileGetInfo_Action() {
    mInfo->_MENUFileGetInfo_Action();
    return false;
}

bool MainWindow::_MenuFileUpdateInfo_Action() {
    mInfo->_MenuFileUpdateInfo_Action();
    return false;
}

void MainWindow::ProcessInfo() { mInfo->ProcessInfo(); }

void MainWindow::RefreshWin() { mInfo->RefreshWin(); }

void MainWindow::ResetInfo(bool dir) { mInfo->ResetInfo(dir); }

void MainWindow::UpdateFolderInfos(bool show) { mInfo->UpdateFolderInfos(show); }

void MainWindow::ShowInfoControls(bool show) { mInfo->ShowInfoControls(show); }
