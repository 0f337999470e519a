/*
 * Defines the main window's interface texts in the MainWindowTexts namespace. Each entry gives a
 * key and its English text, and the window's other files call them by key as functions, such as
 * kCreated() or kListStatusVisible(). Most entries go through VEILNEST_LOCALISED with MainWindow
 * as the class, and the last two go through VEILNEST_FIXED_TEXT with only a key and a text.
 * Several texts also serve as data. The info table's row labels are the keys its rows are set and
 * looked up by, and the list's status cell is compared, ignoring case, with kListStatusVisible to
 * decide whether a row draws its button.
 */
#include "mainwindow/MainWindowTexts.h"

#include "framework/core/Locale.h"

namespace MainWindowTexts {

// Some texts are spliced into others as they stand. For 5 first-level and 40 nested files,
// CountText joins "5 (+ 40", " in", kInSubfolders and ")" into "5 (+ 40 in nested folders)", so
// kInSubfolders needs its leading blank. The cursor timer puts kNeedUpdate after
// kInvisibleIncluded and a line break. A row label such as kCreated is also its row's key, in
// ResetInfo and in every handler that fills that row, which all call the same function, so they
// stay in step whatever the text.
VEILNEST_LOCALISED(MainWindow, kTitle, "Veilnest")
VEILNEST_LOCALISED(MainWindow, kEmptyListPrompt,
                   "Choose the files and folders you want to hide using the \u2018+\u2019 button or "
                   "dragging them on the list.")
VEILNEST_LOCALISED(MainWindow, kInvisible, "Invisible")
VEILNEST_LOCALISED(MainWindow, kVisible, "Visible")
VEILNEST_LOCALISED(MainWindow, kRequirePasswordCheckbox, "Require password")
VEILNEST_LOCALISED(MainWindow, kShowinfolabel, "Show item info")
VEILNEST_LOCALISED(MainWindow, kHideinfolabel, "Hide item info")
VEILNEST_LOCALISED(MainWindow, kNeedUpdate, "The info may need update.")
VEILNEST_LOCALISED(MainWindow, kFoldersListHeadingFolder, "Items")
VEILNEST_LOCALISED(MainWindow, kFoldersListHeadingStatus, "Status")
VEILNEST_LOCALISED(MainWindow, kListStatusVisible, "Visible")
VEILNEST_LOCALISED(MainWindow, kListStatusInvisible, "Invisible")
VEILNEST_LOCALISED(MainWindow, kMacAliasRecordErrorExplain1, "Cannot find the item ")
VEILNEST_LOCALISED(MainWindow, kMacAliasRecordErrorExplain2,
                   "Either the item could be in a non available disk or it does not exist anymore. You "
                   "can remove it using the \u2018-\u2019 button.")
VEILNEST_LOCALISED(MainWindow, KFolderExistsExplain1,
                   "Sorry, cannot hide this item because a hidden item with the same name already exists.")
VEILNEST_LOCALISED(MainWindow, KFolderExistsExplain2,
                   "Please rename this item in the Finder or select another item, then try again.")
VEILNEST_LOCALISED(MainWindow, kPermissionsAlertBoxExplain1,
                   "Sorry, you are not allowed to change the visible status of this item because its "
                   "parent folder has some permission limitations.")
VEILNEST_LOCALISED(MainWindow, kPermissionsAlertBoxExplain2, "Remove those limitations and then try again.")
VEILNEST_LOCALISED(MainWindow, kLockedAlertBoxExplain1,
                   "Sorry, you cannot change the visible status of this item because it is locked")
VEILNEST_LOCALISED(MainWindow, kLockedAlertBoxExplain2, "Remove the lock and then try again.")
VEILNEST_LOCALISED(MainWindow, kRootFolderAlertBoxExplain1,
                   "Sorry, you cannot change the visible status of this item because it is contained at "
                   "the first (root) level of the startup disk.")
VEILNEST_LOCALISED(MainWindow, kRootFolderAlertBoxExplain2,
                   "Please move the item that you want to hide inside your Home folder.")
VEILNEST_LOCALISED(MainWindow, kHideappfoldererroralertexplanation1,
                   "Sorry, you can't hide a folder containing the Veilnest application.")
VEILNEST_LOCALISED(MainWindow, kHideappfoldererroralertexplanation2,
                   "Please, either remove this folder from the list or move the Veilnest application out "
                   "of this folder.")
VEILNEST_LOCALISED(MainWindow, kSelectFolderPrompt, "Pick an item")
VEILNEST_LOCALISED(MainWindow, kappfolderselectederroralertexplanation1,
                   "Sorry, you can't choose a folder containing the Veilnest application.")
VEILNEST_LOCALISED(MainWindow, kFolderSelectedErrorAlertExplanation1,
                   "Sorry, you can't choose the system folder or one of its reserved folders.")
VEILNEST_LOCALISED(MainWindow, kInListfolderselectederroralertexplanation1, "This item is already in the list.")
VEILNEST_LOCALISED(MainWindow, kAppSelectedErrorAlertExplanation, "Sorry, you can't choose an application.")
VEILNEST_LOCALISED(MainWindow, kFolderSelectedErrorAlertExplanation2, "Please choose another item to hide.")
VEILNEST_LOCALISED(MainWindow, KRemoveMissingFolderAlert, "Are you sure you want to remove this missing hidden item?")
VEILNEST_LOCALISED(MainWindow, kRemoveMissingFolderExplanation, "This action cannot be undone.")
VEILNEST_LOCALISED(MainWindow, KRemove, "Remove")
VEILNEST_LOCALISED(MainWindow, KRemoveHiddenFolderAlert, "You can't remove a hidden item.")
VEILNEST_LOCALISED(MainWindow, kRemoveHiddenFolderExplanation, "You must make this item visible before removing it.")
VEILNEST_LOCALISED(MainWindow, kCreated, "Created:")
VEILNEST_LOCALISED(MainWindow, kModified, "Modified:")
VEILNEST_LOCALISED(MainWindow, kenclosedfolders, "Enclosed folders:")
VEILNEST_LOCALISED(MainWindow, kenclosedfiles, "Enclosed files:")
VEILNEST_LOCALISED(MainWindow, kSize, "Size:")
VEILNEST_LOCALISED(MainWindow, kWhere, "Where:")
VEILNEST_LOCALISED(MainWindow, kNoInfoAvailable, "")
VEILNEST_LOCALISED(MainWindow, kInSubfolders, " nested folders")
VEILNEST_LOCALISED(MainWindow, KUpdateSize, "Calculating folder size...")
VEILNEST_LOCALISED(MainWindow, kInvisibleIncluded, "Invisible folders and files included.")
VEILNEST_LOCALISED(MainWindow, kNameTooLongExplain1,
                   "Sorry, cannot hide this item because its name is too long to take the leading dot "
                   "that hides it.")
VEILNEST_LOCALISED(MainWindow, kNameTooLongExplain2,
                   "Please give this item a shorter name in the file manager, then try again.")
VEILNEST_LOCALISED(MainWindow, kLineBreakExplain1,
                   "Sorry, cannot hide this item because its name holds a line break, which the "
                   "folder's list of hidden items can't hold.")
VEILNEST_LOCALISED(MainWindow, kRenameInFileManagerExplain2, "Please rename it in the file manager, then try again.")
VEILNEST_LOCALISED(MainWindow, kNameNotTextExplain1,
                   "Sorry, cannot change the visible status of this item because its name is not valid "
                   "UTF-8 text, so it could be mistaken for another item.")
VEILNEST_LOCALISED(MainWindow, kNameNotTextSelectedErrorAlertExplanation,
                   "Sorry, you can't choose an item whose name is not valid UTF-8 text: it could be "
                   "mistaken for another item.")
VEILNEST_LOCALISED(MainWindow, kAddItems, "Add Items")
VEILNEST_LOCALISED(MainWindow, kParentLockedExplain1,
                   "Sorry, you cannot make this item invisible because it is inside a folder that has been "
                   "locked.")
VEILNEST_LOCALISED(MainWindow, kNotShownInFileManager, "The item could not be shown in the file manager.")
VEILNEST_LOCALISED(MainWindow, kNoFileManagerExplain,
                   "No file manager answered and no program is set to open folders.")

VEILNEST_FIXED_TEXT(kParentLockedAfterHidingExplain1,
                    "Sorry, you cannot make this item visible because it is inside a folder that has been locked "
                    "after it had been hidden.")
VEILNEST_FIXED_TEXT(kUnexpectedErrorExplain1,
                    "Sorry, some unexpected error prevented changing the visible status of this item.")

}  // namespace MainWindowTexts
