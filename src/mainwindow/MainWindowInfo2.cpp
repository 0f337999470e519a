// The info panel's reactions: the disclosure triangle, the Item Info and
// Update Item Info commands, the folder watcher, the window refresh and the
// Option key, which switches the count rows to include invisible items.
#include "mainwindow/MainWindow.h"

#include "controls/InfoCanvas.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/Keyboard.h"
#include "framework/ui/StaticText.h"
#include "model/Veilnest.h"
#include "platform/DirectorySize.h"

#include <QWidget>

namespace {

// Sets a count row only in a table that has it: a file's table has none.
void SetCountRow(InfoCanvas& table, const QString& key, const QString& value) {
    if (table.Data.HasKey(key)) table.Data.SetValue(key, value);
}

}  // namespace

void MainWindow::InfoTriangle_Action() {
    if (!InfoTriangle->Value()) {
        if (fs) fs->Cancel();
        Hideandshow->SetText(kShowinfolabel());
        InfoGroup->SetVisible(false);
    } else {
        Hideandshow->SetText(kHideinfolabel());
        InfoGroup->SetVisible(true);
        UpdateFolderInfos(true);
    }
}

bool MainWindow::_MENUFileGetInfo_Action() {
    InfoTriangle->SetValue(!InfoTriangle->Value());
    return false;
}

bool MainWindow::_MenuFileUpdateInfo_Action() {
    FastUpdateWithAliasRecord();
    mVeilnest->SetInfoProcessed(false);
    UpdateFolderInfos(true);
    return false;
}

void MainWindow::fn_DirectoryChanged(qint32 eventMask, qint32 eventCount) {
    (void)eventMask;
    (void)eventCount;
    mVeilnest->SetInfoProcessed(false);
    if (PassRunning) {
        // Every item a pass changes in the current item's folder rewrites its
        // .hidden list; one computation after the pass does for all of them.
        FolderChangedDuringPass = true;
        return;
    }
    UpdateFolderInfos(InfoTriangle->Value());
}

void MainWindow::RefreshWin() {
    if (fs) return;
    if (InfoTriangle->Value() && TooManyFolders) {
        // Such a folder is not counted again on every activation.
        CalcText->SetVisible(true);
        ShowInfoText = true;
    } else {
        FastUpdateWithAliasRecord();
        UpdateFolderInfos(InfoTriangle->Value());
    }
    if (QWidget* widget = Widget()) widget->update();
}

void MainWindow::CursorTimer_Action() {
    if (!InfoTriangle->Value() || fs) return;
    if (!mVeilnest->FolderDirectory) {
        if (CalcText->Visible()) {
            CalcText->SetVisible(false);
            FolderInfo->RefreshImage();
        }
        return;
    }
    if (OptionPressed && !CalcText->Visible()) {
        CalcText->SetVisible(true);
        FolderInfo->RefreshImage();
    }
    const bool option = fw::Keyboard::AsyncOptionKey();
    if (option == OptionPressed) return;
    OptionPressed = option;
    if (option) {
        QString text = kInvisibleIncluded();
        if (ShowInfoText) text += QLatin1Char('\n') + kNeedUpdate();
        CalcText->SetText(text);
        CalcText->SetVisible(true);
        SetCountRow(*FolderInfo, kenclosedfolders(), mVeilnest->FoldersLongText);
        SetCountRow(*FolderInfo, kenclosedfiles(), mVeilnest->FilesLongText);
    } else {
        CalcText->SetText(kNeedUpdate());
        CalcText->SetVisible(ShowInfoText);
        SetCountRow(*FolderInfo, kenclosedfolders(), mVeilnest->FoldersText);
        SetCountRow(*FolderInfo, kenclosedfiles(), mVeilnest->FilesText);
    }
    FolderInfo->RefreshImage();
}
