#include "mainwindow/MainWindow.h"

#include "app/App.h"
#include "app/MainMenu.h"
#include "controls/ButtonList.h"
#include "framework/core/CriticalSection.h"
#include "framework/core/Timer.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/Desktop.h"
#include "mainwindow/InfoPanel.h"
#include "model/FolderItemExtensions.h"
#include "model/MyFolderNotification.h"
#include "model/Veilnest.h"

#include <QGuiApplication>

void MainWindow::Event_Open() {
    Busy = std::make_unique<fw::CriticalSection>();
    mInfo->Open();
    mVeilnest = std::make_shared<Veilnest>(nullptr);
}

void MainWindow::AddMenuHandlers() {
    AddMenuHandler(QStringLiteral("MENUFileclose"), [this] { return _MENUFileclose_Action(); });
    AddMenuHandler(QStringLiteral("MENUFileGetInfo"), [this] { return _MENUFileGetInfo_Action(); });
    AddMenuHandler(QStringLiteral("MenuFileUpdateInfo"), [this] { return _MenuFileUpdateInfo_Action(); });
    AddMenuHandler(QStringLiteral("MENUFileReveal"), [this] { return _MENUFileReveal_Action(); });
    // The menu window's own File > Close would only close this window; here
    // closing means quitting.
    AddMenuHandler(QStringLiteral("MenuFileClose"), [this] { return _MENUFileclose_Action(); });
}

void MainWindow::InitWin() {
    UpdateList();
    const int n = FoldersList->ListCount();
    const qint32 stored = theApp().SelectedItem;
    if (stored <= n - 1) {
        // A stored -1 (or any negative row) means nothing was selected.
        FoldersList->SetListIndex(stored < 0 ? -1 : stored);
    } else if (n > 0) {
        FoldersList->SetListIndex(0);
    }
    // Inited is still false, so restoring the setting never asks for a new password.
    RequirePasswordcheckbox->SetValue(theApp().RequirePassword);
    Inited = true;
}

void MainWindow::StartLaunchActions() {
    if (FirstOpen) return;
    FirstOpen = true;
    if (theApp().AllVisibleAtOpen) DelayAction(WindowWork::Tick::ShowAll);
}

void MainWindow::Event_OnScreen() {
    // A desktop that leaves the window inactive (Wayland, without the
    // compositor's trust or a keyboard) must not keep the items hidden that
    // the launch shows: they are shown once the window is on the screen.
    if (!fw::Screens::ActivatesShownWindows()) StartLaunchActions();
}

void MainWindow::Event_Activate() {
    StartLaunchActions();
    EnableControls(true);
    bool renderInfo = true;
    if (theApp().InternalCall) {
        // One of our own windows was in front: nothing on disk can have
        // changed through us, so the table is only drawn again.
        theApp().InternalCall = false;
    } else {
        RefreshWin();
        const fw::FolderItemPtr watched = mInfo->Watcher().Directory();
        if (watched && !FolderItemExtensions::isEqual(watched, f)) {
            FastUpdateWithAliasRecord();
            UpdateFolderInfos(false);
            renderInfo = false;
        }
    }
    if (renderInfo) mInfo->RenderTable();
    mInfo->WatchOptionKey(true);
}

void MainWindow::Event_Deactivate() {
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
    mInfo->WatchOptionKey(false);
    EnableControls(false);
}

void MainWindow::EnableControls(bool active) {
    mInfo->EnableControls(active);
}

void MainWindow::Event_EnableMenuItems() {
    if (!mVeilnest) return;
    // Without a menu bar (a window made on its own) there is nothing to enable.
    if (fw::MenuBar::Current() == nullptr) return;
    if (fw::MenuItem* reveal = MENUFileReveal()) reveal->SetEnabled(mVeilnest->FolderVisible());
    const bool hasItem = mVeilnest->Folder() != nullptr;
    if (fw::MenuItem* info = MENUFileGetInfo()) info->SetEnabled(hasItem);
    if (fw::MenuItem* update = MenuFileUpdateInfo()) update->SetEnabled(hasItem);
}
