#pragma once

#include <QtGlobal>

#include <memory>

namespace fw {
class Canvas;
class Control;
class DisclosureTriangle;
class PagePanel;
class ProgressWheel;
class Semaphore;
class Separator;
class StaticText;
class Timer;
}  // namespace fw
namespace plat {
class DirectorySize;
}
class CanvasScrollBar;
class InfoCanvas;
class MainWindow;
class MyFolderNotification;
class PictButton;

// The main window's item info panel: the disclosure triangle and its label,
// the table of the current item's dates, counts, size and place, the status
// line with its progress wheel and cancel button, and the background
// computation that fills the table (one at a time, on an info thread).
//
// The window's handlers of the same names forward here; the panel works on
// the window's current item (`mVeilnest`, `f`) and puts the switch and the
// preview into the item's state when it refreshes it. Everything runs on the
// event loop but ProcessInfo, which runs on an info thread and yields only
// while it waits for the semaphore and for the folder walk.
class InfoPanel {
public:
    explicit InfoPanel(MainWindow& window);
    ~InfoPanel();
    InfoPanel(const InfoPanel&) = delete;
    InfoPanel& operator=(const InfoPanel&) = delete;

    // The panel's controls on the item page of `page`, in the window's
    // creation order (the triangle, its label, the group and what it holds).
    void CreateControls(fw::PagePanel& page);
    // Tab comes to the panel's triangle and cancel button after `control`.
    void PlaceInTabOrderAfter(fw::Control& control);
    // The folder watcher and the Option-key timer, made after the window's
    // other controls; their events go to the window's handlers.
    void CreateWatchers();
    // The semaphore of the computations; made when the window opens.
    void Open();

    // Whether the panel is open (the triangle's value), and opening or
    // closing it as a click on the triangle does.
    bool IsOpen() const;
    void SetOpen(bool open);
    // Sets the cancel flag of the running computation, if one runs.
    void CancelComputation();
    // Stops watching at the window's close and destruction.
    void StopWatching();
    // The watcher of the current item's folder.
    MyFolderNotification& Watcher() { return *fn; }
    // Activation: the triangle, group and table follow the window's state,
    // and the Option key is watched only while the window is active.
    void EnableControls(bool active);
    void WatchOptionKey(bool on);
    // Renders the table's rows into the picture it paints, at the width they
    // take beside the scroll bar or without it, and fits the bar.
    void RenderTable();

    void InfoTriangle_Action();
    void CancelCalcButton_Open();
    void CancelCalcButton_Action();
    void FolderInfo_Open();
    void fn_DirectoryChanged();
    void CursorTimer_Action();
    void _MENUFileGetInfo_Action();
    void _MenuFileUpdateInfo_Action();
    void ProcessInfo();
    void RefreshWin();
    void ResetInfo(bool dir);
    void UpdateFolderInfos(bool show);
    void ShowInfoControls(bool show);

private:
    friend struct MainWindowProbe;

    MainWindow& w;

    fw::DisclosureTriangle* InfoTriangle = nullptr;
    fw::StaticText* Hideandshow = nullptr;
    fw::Canvas* InfoGroup = nullptr;
    fw::Separator* Separator1 = nullptr;
    fw::StaticText* CalcText = nullptr;
    fw::ProgressWheel* CalcArrows = nullptr;
    PictButton* CancelCalcButton = nullptr;
    InfoCanvas* FolderInfo = nullptr;
    CanvasScrollBar* CanvasScrollBar1 = nullptr;
    std::unique_ptr<MyFolderNotification> fn;
    std::unique_ptr<fw::Timer> CursorTimer;

    // The running folder-size computation, or nullptr.
    std::shared_ptr<plat::DirectorySize> fs;
    // One computation at a time.
    std::unique_ptr<fw::Semaphore> Processing;
    // The status line is to stay on show (a long computation, or a folder too
    // large to recount).
    bool ShowInfoText = false;
    // The last computation counted more than 300 visible nested folders.
    bool TooManyFolders = false;
    // The Option key as the timer last saw it: long or short count texts.
    bool OptionPressed = false;
    // Counts the tables put up (every ResetInfo), so a computation writes
    // only into the table it reset.
    quint64 InfoTable = 0;
    // The panel's control that had the window's focus when the window went
    // to the background, which disabled it.
    fw::Control* mFocusWhileInactive = nullptr;
};
