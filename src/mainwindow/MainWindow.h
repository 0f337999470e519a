#pragma once

#include "controls/ChooseFolderItems.h"
#include "controls/DelegatedWindow.h"
#include "framework/core/FolderItem.h"
#include "mainwindow/WindowWork.h"

#include <QString>

#include <memory>
#include <vector>

namespace fw {
class CheckBox;
class CriticalSection;
class PagePanel;
class StaticText;
class Timer;
}  // namespace fw
class ButtonList;
class EmbossedText;
class FolderDescription;
class InfoPanel;
class PictButton;
class SaveThread;
class Switch;
class Veilnest;
class VersionCheckEventNotificator;
namespace FoldersManagement {
class ListedItems;
}

// The application's one document window: the item list on the left, the
// current item's preview, visibility switch and info panel on the right.
//
// The window is split over several sources:
//   MainWindow.cpp             construction, controls and layout
//   MainWindowOpen.cpp         opening, activation, menu enabling, InitWin
//   MainWindowList.cpp         list rows and selection
//   MainWindowHideShow.cpp     hiding and showing one item or all of them
//   MainWindowAddRemove.cpp    adding and removing items, saving the list
//   MainWindowFileManager.cpp  file manager commands, preview gestures,
//                              clipboard, the require-password box
//   MainWindowClose.cpp        the delay timer and the close sequence
//   WindowWork.cpp             what runs and what waits: the pass, the delay
//                              timer's action, a close waiting for the pass
//   MainWindowInfoEvents.cpp   the info panel's handlers, handed to InfoPanel
//   InfoPanel*.cpp             the item info panel (its own class)
//
// Public is what other parts of the program call: the application's steps,
// ProcessInfo (the info thread), AddFolderItems (the open dialog) and the
// menu bar's enabling. The handlers, the construction steps and the state
// are the window's own; InfoPanel and SaveThread are friends, and tests find
// the controls by their names (ControlByName) and the rest through
// MainWindowProbe.
class MainWindow : public DelegatedWindow, public ChooseFolderItemsParent {
public:
    using VeilnestPtr = std::shared_ptr<Veilnest>;

    // Builds the window with all its controls and opens it (Busy, Processing
    // and the empty current item exist when this returns). It is visible
    // unless the caller hides it.
    MainWindow();
    ~MainWindow() override;

    // ---- For the application ----------------------------------------------------
    // Fills the list from the loaded items, selects the stored row, sets the
    // password box from the setting and marks the window ready.
    void InitWin();
    // The part of the close step that hands the window's state (selected row,
    // frame, require-password box, info triangle) to the application object.
    void HandOverState();
    // Opens or closes the info panel as the stored setting says (the
    // triangle's Action follows as for a click).
    void SetInfoTriangle(bool open);
    // The window is on its way to closing, which ends the application: its
    // cancel-close step is deciding (and maybe hiding every item), a close
    // waits for a pass to end, or it closes itself after the hiding.
    bool ClosingUnderWay() const;

    // ---- For other objects ---------------------------------------------------------
    // The info thread's body for the current item.
    void ProcessInfo();
    // The items chosen in the open dialog.
    void AddFolderItems(const std::vector<fw::FolderItemPtr>& items) override;
    // The menu bar's enabling pass, when this window is in front.
    void EnableMenuItems() override { Event_EnableMenuItems(); }

private:
    friend class InfoPanel;
    friend class SaveThread;
    // Tests' way to what has no face on screen and to the handlers no control reaches.
    friend struct MainWindowProbe;

    // ---- Construction (MainWindow.cpp) ----------------------------------------
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void AddMenuHandlers();
    void Event_Resizing();
    void Event_Resized();

    // ---- Event and menu handlers ------------------------------------------------
    // Opening, activation, menus (MainWindowOpen.cpp)
    void Event_Open();
    void Event_Activate();
    void Event_OnScreen();
    // What the window's first activation starts: the show-all of the launch.
    void StartLaunchActions();
    void Event_Deactivate();
    void Event_EnableMenuItems();
    // List rows and selection (MainWindowList.cpp)
    void FoldersList_Open();
    void FoldersList_Change();
    bool FoldersList_DrawButton(qint32 row);
    // Delayed actions and closing (MainWindowClose.cpp)
    void DelayTimer_Action();
    bool _MENUFileclose_Action();
    bool Event_CancelClose(bool appQuitting);
    void Event_Close();
    // Hiding and showing (MainWindowHideShow.cpp)
    void foldericon_AnimationComplete();
    bool SwitchButton_Action(bool value);
    // Adding and removing (MainWindowAddRemove.cpp)
    void FoldersList_DropObject(const std::vector<fw::FolderItemPtr>& items, int x, int y);
    void AddButton_Action();
    void foldericon_DraggedOut();
    void FoldersList_Delete();
    void RemoveButton_Action();
    // File manager, preview gestures, clipboard, password box (MainWindowFileManager.cpp)
    void foldericon_Action();
    void foldericon_MouseOver();
    void foldericon_MouseOutside();
    void foldericon_MouseExit();
    void FoldersList_DoubleClick(qint32 modifier);
    bool FoldersList_Copy();
    void FoldersList_ButtonAction(qint32 row);
    bool _MENUFileReveal_Action();
    void VersionCheckEventNotificator1_EventFired(const QString& name);
    void FolderPanel_Change();
    void RequirePasswordcheckbox_Action();
    // The info panel (MainWindowInfoEvents.cpp)
    void InfoTriangle_Action();
    void CancelCalcButton_Open();
    void CancelCalcButton_Action();
    void FolderInfo_Open();
    void fn_DirectoryChanged(qint32 eventMask, qint32 eventCount);
    void CursorTimer_Action();
    bool _MENUFileGetInfo_Action();
    bool _MenuFileUpdateInfo_Action();

    // ---- Called from the window's parts ----------------------------------------
    void ShowInfoControls(bool show);
    void RevealInFinder();
    void RevealInFinder(const fw::FolderItemPtr& item);
    // Writes the catalog under Busy; only the save thread calls it.
    void SaveData();
    void ShowFolder(const VeilnestPtr& item);
    void HideFolder(const VeilnestPtr& item);

    // ---- Opening, activation, menus ----------------------------------------------
    void EnableControls(bool active);

    // ---- List rows and selection ----------------------------------------------------
    bool FastUpdateWithAliasRecord();
    void SetCurrentFolder();
    void UpdateList();
    void UpdateListItem(qint32 row);
    void UpdateListItem();
    void UpdateVeilnest();

    // ---- Hiding and showing ------------------------------------------------------------
    bool HideAndShowFolder(bool hide);
    void HideFolders();
    void ShowFolders();
    // The pass of HideFolders (hide) and ShowFolders.
    void ChangeAllFolders(bool hide);
    // Runs a pass over the items for as long as it lives, unless one runs
    // already (Started is false then, and the caller does nothing), and at
    // its end has what waited for the pass done (AfterPass).
    class PassScope {
    public:
        PassScope(MainWindow& window, WindowWork::Pass pass);
        ~PassScope();
        PassScope(const PassScope&) = delete;
        PassScope& operator=(const PassScope&) = delete;
        bool Started() const { return mStarted; }

    private:
        MainWindow& mWindow;
        const bool mStarted;
    };
    // From the event loop, once a pass has ended: the info refresh, the items
    // that came meanwhile and the close that waited for it.
    void AfterPass(const WindowWork::PassEnd& end);
    // Sets the delay timer's next action and starts the timer.
    void DelayAction(WindowWork::Tick action);
    // Items dropped on the list or chosen in the open dialog whose hand-over,
    // from the event loop, has not come yet: a close or the delay timer's
    // action waits for the batch that adds them.
    bool ItemsOnTheirWay() const;
    void FolderError(qint32 code);
    void FolderError(const VeilnestPtr& item, qint32 code);
    // FolderError with the direction of the change, for the one message that
    // reads differently after a hide than after a show.
    void FolderError(const VeilnestPtr& item, qint32 code, bool hiding);

    // ---- Adding, removing, saving -------------------------------------------------------
    // `listed`: the batch's view of the list, kept in step with what it adds.
    bool AddFolder(const fw::FolderItemPtr& item, FoldersManagement::ListedItems& listed);
    bool CheckFolder(const fw::FolderItemPtr& item, FoldersManagement::ListedItems& listed);
    fw::FolderItemPtr ChooseFolder();
    bool ConfirmRemove();
    void doRemove();
    void RemoveFolder();
    // Starts a save thread unless one is running.
    void Saveit();

    // ---- File manager ------------------------------------------------------------------
    void ShowInFinder();
    // A reveal or open went out, but later nothing could show the item; the
    // window may be gone by then, so this needs none.
    static void TellNotShown();

    // ---- Info panel (forwarded) -----------------------------------------------------------
    void RefreshWin();
    void ResetInfo(bool dir);
    void UpdateFolderInfos(bool show);

    // ---- Window state ------------------------------------------------------
    // The current item's file-system item as last resolved.
    fw::FolderItemPtr f;
    // The current item was not found at its last refresh.
    bool FolderMissing = false;
    // The list has been filled from the loaded items; the password box acts from then on.
    bool Inited = false;
    // The current item: the selected row's own record, or an empty record.
    VeilnestPtr mVeilnest;
    // (cfm, the open dialog while it is open, comes from ChooseFolderItemsParent.)
    // Held while the catalog is written and while all items are hidden or shown.
    std::unique_ptr<fw::CriticalSection> Busy;
    // The save thread while one runs.
    std::shared_ptr<SaveThread> st;
    // The window has been activated once.
    bool FirstOpen = false;
    // The switch is being put into the current item's state: its change neither hides nor shows.
    bool Initing = false;
    // The pass that runs and what waits for it: the delay timer's action, a
    // close asked for meanwhile, items dropped or chosen meanwhile, the info
    // refresh; and the window's own close at the end of a quit.
    WindowWork Work;
    // A save was asked for while the save thread was writing: it writes once more.
    bool SaveAgain = false;

    // The info panel: its controls (InfoTriangle to CanvasScrollBar1), the
    // folder watcher fn, CursorTimer and the computation's state.
    std::unique_ptr<InfoPanel> mInfo;

    // ---- Controls, in creation order ------------------------------------------
    std::unique_ptr<VersionCheckEventNotificator> VersionCheckEventNotificator1;
    fw::PagePanel* FolderPanel = nullptr;
    FolderDescription* foldericon = nullptr;
    // (InfoTriangle ... CanvasScrollBar1: the info panel's)
    fw::StaticText* EmptyListPrompt = nullptr;
    Switch* SwitchButton = nullptr;
    EmbossedText* EmbossedText1 = nullptr;
    EmbossedText* EmbossedText2 = nullptr;
    ButtonList* FoldersList = nullptr;
    PictButton* RemoveButton = nullptr;
    PictButton* AddButton = nullptr;
    fw::CheckBox* RequirePasswordcheckbox = nullptr;
    // (fn, CursorTimer: the info panel's)
    std::unique_ptr<fw::Timer> DelayTimer;

protected:
    // Framework and base-class events, handed to the handlers above.
    void OpenEvent() override { Event_Open(); }
    void CloseEvent() override { Event_Close(); }
    void ActivateEvent() override { Event_Activate(); }
    void OnScreen() override { Event_OnScreen(); }
    void DeactivateEvent() override { Event_Deactivate(); }
    bool CancelClose(bool appQuitting) override { return Event_CancelClose(appQuitting); }
    void Resizing() override { Event_Resizing(); }
    void Resized() override { Event_Resized(); }
};
