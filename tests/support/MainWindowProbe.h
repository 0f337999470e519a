#pragma once

#include "mainwindow/InfoPanel.h"
#include "mainwindow/MainWindow.h"

#include <memory>

namespace fw {
class CriticalSection;
class Semaphore;
class Timer;
}  // namespace fw
namespace plat {
class DirectorySize;
}
class MyFolderNotification;
class SaveThread;

// The tests' one way into the main window's own state: what has no face on
// screen (a lock held, a computation or a save running, the delayed action,
// the window's flags), the steps that no single user action reaches, and the
// handlers a test calls where the user would choose a menu item or a timer
// would fire. Controls are found by their names, not here.
struct MainWindowProbe {
    // ---- The window's state ----
    // The current item; a test may put another one in its place, as a selection does.
    static MainWindow::VeilnestPtr& Current(MainWindow& w) { return w.mVeilnest; }
    static const fw::FolderItemPtr& File(const MainWindow& w) { return w.f; }
    static qint32 DelayedAction(const MainWindow& w) { return qint32(w.Work.Delayed()); }
    static fw::CriticalSection& Busy(const MainWindow& w) { return *w.Busy; }
    static const std::shared_ptr<SaveThread>& Save(const MainWindow& w) { return w.st; }
    static bool& Inited(MainWindow& w) { return w.Inited; }
    static bool& Initing(MainWindow& w) { return w.Initing; }
    static bool& FirstOpen(MainWindow& w) { return w.FirstOpen; }
    static bool AppQuit(const MainWindow& w) { return w.Work.CloseIsPartOfQuit(); }
    static bool Kill(const MainWindow& w) { return w.Work.ClosingItself(); }
    static fw::Timer& DelayTimer(const MainWindow& w) { return *w.DelayTimer; }

    // ---- The info panel's state ----
    static const std::shared_ptr<plat::DirectorySize>& Computation(const MainWindow& w) { return w.mInfo->fs; }
    static fw::Semaphore& Processing(const MainWindow& w) { return *w.mInfo->Processing; }
    static bool& OptionPressed(MainWindow& w) { return w.mInfo->OptionPressed; }
    static bool& TooManyFolders(MainWindow& w) { return w.mInfo->TooManyFolders; }
    static bool& ShowInfoText(MainWindow& w) { return w.mInfo->ShowInfoText; }
    static quint64 InfoTable(const MainWindow& w) { return w.mInfo->InfoTable; }
    static MyFolderNotification& Watcher(const MainWindow& w) { return *w.mInfo->fn; }
    static fw::Timer& CursorTimer(const MainWindow& w) { return *w.mInfo->CursorTimer; }

    // ---- Steps no single user action reaches ----
    static void UpdateFolderInfos(MainWindow& w, bool show) { w.UpdateFolderInfos(show); }
    static void RefreshWin(MainWindow& w) { w.RefreshWin(); }
    static void UpdateList(MainWindow& w) { w.UpdateList(); }
    static void UpdateListItem(MainWindow& w, qint32 row) { w.UpdateListItem(row); }
    static void Saveit(MainWindow& w) { w.Saveit(); }
    static void HideFolders(MainWindow& w) { w.HideFolders(); }
    static void ShowFolders(MainWindow& w) { w.ShowFolders(); }
    static void FolderError(MainWindow& w, qint32 code) { w.FolderError(code); }
    // As a pass that hides every item meets the code for the current item.
    static void FolderErrorWhileHiding(MainWindow& w, qint32 code) { w.FolderError(w.mVeilnest, code, true); }
    // What the file manager's late failure to show an item says.
    static void TellNotShown() { MainWindow::TellNotShown(); }
    static void HideFolder(MainWindow& w, const MainWindow::VeilnestPtr& item) { w.HideFolder(item); }
    static void ShowFolder(MainWindow& w, const MainWindow::VeilnestPtr& item) { w.ShowFolder(item); }
    static void ShowInfoControls(MainWindow& w, bool show) { w.ShowInfoControls(show); }

    // ---- Handlers, as their menu item, timer or button calls them ----
    static bool MenuReveal(MainWindow& w) { return w._MENUFileReveal_Action(); }
    static bool MenuGetInfo(MainWindow& w) { return w._MENUFileGetInfo_Action(); }
    static bool MenuUpdateInfo(MainWindow& w) { return w._MenuFileUpdateInfo_Action(); }
    static void CursorTimerTick(MainWindow& w) { w.CursorTimer_Action(); }
    static void CancelCalc(MainWindow& w) { w.CancelCalcButton_Action(); }
};
