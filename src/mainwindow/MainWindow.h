#pragma once

#include "framework/core/Locale.h"
#include "controls/ChooseFolderItems.h"
#include "controls/DelegatedWindow.h"
#include "framework/core/FolderItem.h"

#include <QString>

#include <deque>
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
//   MainWindowInfoEvents.cpp   the info panel's handlers, handed to InfoPanel
//   InfoPanel*.cpp             the item info panel (its own class)
//
// What other parts of the program use is public: the event and menu
// handlers, InitWin and HandOverState (the application), ProcessInfo (the
// info thread), AddFolderItems (the open dialog), SaveData (the save
// thread), the texts; the controls are reachable by their names
// (ControlByName). The window's state is its own.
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

    // ---- Called from other objects --------------------------------------------
    // The info thread's body for the current item.
    void ProcessInfo();
    void ShowInfoControls(bool show);
    void AddFolderItems(const std::vector<fw::FolderItemPtr>& items) override;
    void RevealInFinder();
    void RevealInFinder(const fw::FolderItemPtr& item);
    // Writes the catalog under Busy; only the save thread calls it.
    void SaveData();
    void ShowFolder(const VeilnestPtr& item);
    void HideFolder(const VeilnestPtr& item);

    // ---- Texts ---------------------------------------------------------------
    static VEILNEST_LOCALISED(MainWindow, kTitle, "Veilnest")
    static VEILNEST_LOCALISED(MainWindow, kEmptyListPrompt,
                              "Choose the files and folders you want to hide using the \u2018+\u2019 button or "
                              "dragging them on the list.")
    static VEILNEST_LOCALISED(MainWindow, kInvisible, "Invisible")
    static VEILNEST_LOCALISED(MainWindow, kVisible, "Visible")
    static VEILNEST_LOCALISED(MainWindow, kRequirePasswordCheckbox, "Require password")
    static VEILNEST_LOCALISED(MainWindow, kShowinfolabel, "Show item info")
    static VEILNEST_LOCALISED(MainWindow, kHideinfolabel, "Hide item info")
    static VEILNEST_LOCALISED(MainWindow, kNeedUpdate, "The info may need update.")
    static VEILNEST_LOCALISED(MainWindow, kFoldersListHeadingFolder, "Items")
    static VEILNEST_LOCALISED(MainWindow, kFoldersListHeadingStatus, "Status")
    static VEILNEST_LOCALISED(MainWindow, kListStatusVisible, "Visible")
    static VEILNEST_LOCALISED(MainWindow, kListStatusInvisible, "Invisible")
    static VEILNEST_LOCALISED(MainWindow, kMacAliasRecordErrorExplain1, "Cannot find the item ")
    static VEILNEST_LOCALISED(MainWindow, kMacAliasRecordErrorExplain2,
                              "Either the item could be in a non available disk or it does not exist anymore. You "
                              "can remove it using the \u2018-\u2019 button.")
    static VEILNEST_LOCALISED(MainWindow, KFolderExistsExplain1,
                              "Sorry, cannot hide this item because a hidden item with the same name already exists.")
    static VEILNEST_LOCALISED(MainWindow, KFolderExistsExplain2,
                              "Please rename this item in the Finder or select another item, then try again.")
    static VEILNEST_LOCALISED(MainWindow, kPermissionsAlertBoxExplain1,
                              "Sorry, you are not allowed to change the visible status of this item because its "
                              "parent folder has some permission limitations.")
    static VEILNEST_LOCALISED(MainWindow, kPermissionsAlertBoxExplain2, "Remove those limitations and then try again.")
    static VEILNEST_LOCALISED(MainWindow, kLockedAlertBoxExplain1,
                              "Sorry, you cannot change the visible status of this item because it is locked")
    static VEILNEST_LOCALISED(MainWindow, kLockedAlertBoxExplain2, "Remove the lock and then try again.")
    static VEILNEST_LOCALISED(MainWindow, kRootFolderAlertBoxExplain1,
                              "Sorry, you cannot change the visible status of this item because it is contained at "
                              "the first (root) level of the startup disk.")
    static VEILNEST_LOCALISED(MainWindow, kRootFolderAlertBoxExplain2,
                              "Please move the item that you want to hide inside your Home folder.")
    static VEILNEST_LOCALISED(MainWindow, kHideappfoldererroralertexplanation1,
                              "Sorry, you can't hide a folder containing the Veilnest application.")
    static VEILNEST_LOCALISED(MainWindow, kHideappfoldererroralertexplanation2,
                              "Please, either remove this folder from the list or move the Veilnest application out "
                              "of this folder.")
    static VEILNEST_LOCALISED(MainWindow, kSelectFolderPrompt, "Pick an item")
    static VEILNEST_LOCALISED(MainWindow, kappfolderselectederroralertexplanation1,
                              "Sorry, you can't choose a folder containing the Veilnest application.")
    static VEILNEST_LOCALISED(MainWindow, kFolderSelectedErrorAlertExplanation1,
                              "Sorry, you can't choose the system folder or one of its reserved folders.")
    static VEILNEST_LOCALISED(MainWindow, kInListfolderselectederroralertexplanation1,
                              "This item is already in the list.")
    static VEILNEST_LOCALISED(MainWindow, kAppSelectedErrorAlertExplanation, "Sorry, you can't choose an application.")
    static VEILNEST_LOCALISED(MainWindow, kFolderSelectedErrorAlertExplanation2, "Please choose another item to hide.")
    static VEILNEST_LOCALISED(MainWindow, KRemoveMissingFolderAlert,
                              "Are you sure you want to remove this missing hidden item?")
    static VEILNEST_LOCALISED(MainWindow, kRemoveMissingFolderExplanation, "This action cannot be undone.")
    static VEILNEST_LOCALISED(MainWindow, KRemove, "Remove")
    static VEILNEST_LOCALISED(MainWindow, KRemoveHiddenFolderAlert, "You can't remove a hidden item.")
    static VEILNEST_LOCALISED(MainWindow, kRemoveHiddenFolderExplanation,
                              "You must make this item visible before removing it.")
    static VEILNEST_LOCALISED(MainWindow, kCreated, "Created:")
    static VEILNEST_LOCALISED(MainWindow, kModified, "Modified:")
    static VEILNEST_LOCALISED(MainWindow, kenclosedfolders, "Enclosed folders:")
    static VEILNEST_LOCALISED(MainWindow, kenclosedfiles, "Enclosed files:")
    static VEILNEST_LOCALISED(MainWindow, kSize, "Size:")
    static VEILNEST_LOCALISED(MainWindow, kWhere, "Where:")
    static VEILNEST_LOCALISED(MainWindow, kNoInfoAvailable, "")
    static VEILNEST_LOCALISED(MainWindow, kInSubfolders, " nested folders")
    static VEILNEST_LOCALISED(MainWindow, KUpdateSize, "Calculating folder size...")
    static VEILNEST_LOCALISED(MainWindow, kInvisibleIncluded, "Invisible folders and files included.")

    static VEILNEST_LOCALISED(MainWindow, kNameTooLongExplain1,
                              "Sorry, cannot hide this item because its name is too long to take the leading dot "
                              "that hides it.")
    static VEILNEST_LOCALISED(MainWindow, kNameTooLongExplain2,
                              "Please give this item a shorter name in the file manager, then try again.")
    static VEILNEST_LOCALISED(MainWindow, kLineBreakExplain1,
                              "Sorry, cannot hide this item because its name holds a line break, which the "
                              "folder's list of hidden items can't hold.")
    static VEILNEST_LOCALISED(MainWindow, kRenameInFileManagerExplain2,
                              "Please rename it in the file manager, then try again.")
    static VEILNEST_LOCALISED(MainWindow, kNameNotTextExplain1,
                              "Sorry, cannot change the visible status of this item because its name is not valid "
                              "UTF-8 text, so it could be mistaken for another item.")
    static VEILNEST_LOCALISED(MainWindow, kNameNotTextSelectedErrorAlertExplanation,
                              "Sorry, you can't choose an item whose name is not valid UTF-8 text: it could be "
                              "mistaken for another item.")
    // What assistive technology calls the add button, which shows only its '+'.
    static VEILNEST_LOCALISED(MainWindow, kAddItems, "Add Items")

private:
    friend class InfoPanel;
    friend class SaveThread;
    // Tests' one way to state that has no face on screen.
    friend struct MainWindowProbe;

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
    // Marks a pass over the items as running for as long as it lives, and
    // at its end has what waited for the pass done (AfterPass).
    class PassScope {
    public:
        explicit PassScope(MainWindow& window);
        ~PassScope();
        PassScope(const PassScope&) = delete;
        PassScope& operator=(const PassScope&) = delete;

    private:
        MainWindow& mWindow;
    };
    // From the event loop, once a pass has ended: the info refresh and the
    // close that waited for it.
    void AfterPass();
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
    // What the next DelayTimer tick does: 0 nothing, 1 show all items,
    // 2 close the window, 3 open the current item in the file manager.
    qint32 DelayedAction = 0;
    // (cfm, the open dialog while it is open, comes from ChooseFolderItemsParent.)
    // Held while the catalog is written and while all items are hidden or shown.
    std::unique_ptr<fw::CriticalSection> Busy;
    // The save thread while one runs.
    std::shared_ptr<SaveThread> st;
    // The window has been activated once.
    bool FirstOpen = false;
    // The switch is being put into the current item's state: its change neither hides nor shows.
    bool Initing = false;
    // The window's own delayed close after hiding all items at quit is under way.
    bool kill = false;
    // The close in progress is part of quitting the application.
    bool AppQuit = false;
    // A pass over the items is under way: hiding or showing all of them,
    // adding a batch, or filling the list again while the window is on
    // screen. It gives way to the event loop after every item, so handlers
    // run inside it; a close asked for meanwhile waits for its end
    // (DeferredClose), so does the delay timer's action, items dropped or
    // chosen meanwhile wait in PendingAdds, and no second pass starts inside it.
    bool PassRunning = false;
    enum class DeferredCloseKind { None, Close, Quit };
    DeferredCloseKind DeferredClose = DeferredCloseKind::None;
    // The current item's folder changed during the pass (the pass's own
    // renames, mostly): its info is computed again once, when the pass ends.
    bool FolderChangedDuringPass = false;
    // Items the user showed with the switch while a pass gave way: a hiding
    // pass hides them again at its end, as it does the selected one.
    std::vector<std::weak_ptr<Veilnest>> ShownDuringPass;
    // Items waiting to be added, in the order they came: the rest of the
    // batch being added, and those dropped or chosen while a pass ran (a
    // batch takes them on after its own; any other pass leaves them for its end).
    std::deque<fw::FolderItemPtr> PendingAdds;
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

public:
    void EnableMenuItems() override { Event_EnableMenuItems(); }
};
