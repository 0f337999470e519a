#pragma once

#include <QString>

// The main window's texts, for its own sources, the info panel and the tests.
// Each call looks the text up in the user's language under "MainWindow.<name>",
// falling back to the English held in MainWindowTexts.cpp, the one place the
// texts are written: changing one rebuilds that source alone.
namespace MainWindowTexts {

QString kTitle();
QString kEmptyListPrompt();
QString kInvisible();
QString kVisible();
QString kRequirePasswordCheckbox();
QString kShowinfolabel();
QString kHideinfolabel();
QString kNeedUpdate();
QString kFoldersListHeadingFolder();
QString kFoldersListHeadingStatus();
QString kListStatusVisible();
QString kListStatusInvisible();
QString kMacAliasRecordErrorExplain1();
QString kMacAliasRecordErrorExplain2();
QString KFolderExistsExplain1();
QString KFolderExistsExplain2();
QString kPermissionsAlertBoxExplain1();
QString kPermissionsAlertBoxExplain2();
QString kLockedAlertBoxExplain1();
QString kLockedAlertBoxExplain2();
QString kRootFolderAlertBoxExplain1();
QString kRootFolderAlertBoxExplain2();
QString kHideappfoldererroralertexplanation1();
QString kHideappfoldererroralertexplanation2();
QString kSelectFolderPrompt();
QString kappfolderselectederroralertexplanation1();
QString kFolderSelectedErrorAlertExplanation1();
QString kInListfolderselectederroralertexplanation1();
QString kAppSelectedErrorAlertExplanation();
QString kFolderSelectedErrorAlertExplanation2();
QString KRemoveMissingFolderAlert();
QString kRemoveMissingFolderExplanation();
QString KRemove();
QString KRemoveHiddenFolderAlert();
QString kRemoveHiddenFolderExplanation();
QString kCreated();
QString kModified();
QString kenclosedfolders();
QString kenclosedfiles();
QString kSize();
QString kWhere();
QString kNoInfoAvailable();
QString kInSubfolders();
QString KUpdateSize();
QString kInvisibleIncluded();
QString kNameTooLongExplain1();
QString kNameTooLongExplain2();
QString kLineBreakExplain1();
QString kRenameInFileManagerExplain2();
QString kNameNotTextExplain1();
QString kNameNotTextSelectedErrorAlertExplanation();
// What assistive technology calls the add button, which shows only its '+'.
QString kAddItems();
// Code 9 met while hiding: the folder was locked before the item was hidden.
QString kParentLockedExplain1();
// The file manager was asked to show an item and nothing showed it.
QString kNotShownInFileManager();
QString kNoFileManagerExplain();

// Fixed texts, in English in every language and never looked up (also
// written in MainWindowTexts.cpp): the messages of hide and show codes 9
// (met while showing) and 10.
QString kParentLockedAfterHidingExplain1();
QString kUnexpectedErrorExplain1();

}  // namespace MainWindowTexts
