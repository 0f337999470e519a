#include "mainwindow/MainWindow.h"

#include "app/App.h"
#include "controls/ButtonList.h"
#include "controls/FolderDescription.h"
#include "controls/PictButton.h"
#include "controls/Switch.h"
#include "framework/core/Picture.h"
#include "framework/core/Yield.h"
#include "framework/ui/MenuBar.h"
#include "mainwindow/InfoPanel.h"
#include "framework/ui/PagePanel.h"
#include "mainwindow/MainWindowTexts.h"
#include "model/GraphicModule.h"
#include "model/MyFolderNotification.h"
#include "model/Veilnest.h"
#include "platform/OneLook.h"

#include <optional>
#include <vector>

using namespace MainWindowTexts;

namespace {

constexpr int kRowIconSize = 32;

// A list holds far more rows than it shows, and a row's picture is drawn only
// when the row comes into view: row pictures are made then (fw::Picture's
// deferred pictures), not when the rows are filled or refreshed.

fw::PicturePtr RowPicture(const fw::PicturePtr& picture) {
    if (!picture) return nullptr;
    const QSize size = GraphicModule::ScaledSize(picture, kRowIconSize, kRowIconSize);
    return fw::Picture::Deferred(size.width(), size.height(), [picture] {
        return GraphicModule::ScalePict(picture, kRowIconSize, kRowIconSize, true, false, QString());
    });
}

// The row icon of a full rebuild: the item's icon from the icon theme while it
// can be reached, else its stored icon scaled; the same size either way but for
// a stored icon that isn't square.
fw::PicturePtr RowIcon(const std::shared_ptr<Veilnest>& item, bool visible) {
    const fw::PicturePtr stored = visible ? item->FolderXImage : item->FolderXImageDimmed;
    const QSize size =
        stored ? GraphicModule::ScaledSize(stored, kRowIconSize, kRowIconSize) : QSize(kRowIconSize, kRowIconSize);
    return fw::Picture::Deferred(size.width(), size.height(),
                                 [item, visible] { return item->FolderIcon(kRowIconSize, visible); });
}

bool Exists(const fw::FolderItemPtr& item) { return item && item->Exists(); }

}  // namespace

void MainWindow::FoldersList_Open() {
    FoldersList->AcceptFileDrop(QStringLiteral("special/any"));
    FoldersList->DisableHeader = true;
    FoldersList->SetDefaultRowHeight(40);
    FoldersList->Striped = true;
    FoldersList->SetHeading(0, kFoldersListHeadingFolder());
    FoldersList->SetHeading(1, kFoldersListHeadingStatus());
    FoldersList->CustomTextFont = QStringLiteral("System");
}

void MainWindow::UpdateList() {
    // On screen the fill is a pass, giving way to the event loop after every
    // row. The launch's fill, before the first paint, runs in one piece: there
    // is nothing to draw yet, and no handler is ready to run in the middle of
    // the launch (and 1,000 rows take about 10 ms). Inside another pass it
    // runs in one piece as well.
    std::optional<PassScope> pass;
    if (!Work.PassRunning() && Visible()) pass.emplace(*this, WindowWork::Pass::Fill);
    // Each row asks after its item's title and visible state several times,
    // and most items share a folder: the fill examines each path once per
    // row and reads each folder's .hidden list once. What a row learnt of
    // its own item's paths is of no use to the next one and is let go after
    // it, so a long list keeps no more than a row's worth. A yield that lets
    // other code run forgets what was kept.
    const plat::OneLook::Scope oneLook;
    const fw::ListBox::RowBatch batch(*FoldersList);
    FoldersList->DeleteAllRows();
    // The fill walks the list as it stood when it began. The rows made so
    // far stand for the first items, in their order; a removal while the
    // fill gives way can only take one of them (the selected row) and takes
    // its entry with it, so the rows still to come follow on.
    const std::vector<VeilnestPtr> items = theApp().sf;
    for (const VeilnestPtr& item : items) {
        // Each row looks for its item at once: the look-up schedule that
        // spares a missing item's many getter calls must not leave the rows
        // after it showing what the catalog remembered instead of the disk.
        Veilnest::Attempts = 0;
        FoldersList->AddRow(item->FolderTitle());
        const int row = FoldersList->LastIndex();
        const bool visible = item->FolderVisible();
        if (const fw::PicturePtr icon = RowIcon(item, visible)) {
            // The list keeps copies: the icon's, taken before the icon has a
            // mask of its own to copy along, and the mask's.
            FoldersList->BigIcon(row, icon);
            FoldersList->BigIconMask(row, icon->Mask());
        }
        FoldersList->SetCell(row, 1, visible ? kListStatusVisible() : kListStatusInvisible());
        plat::OneLook::ForgetStats();
        if (pass) fw::YieldToEventLoop();
    }
    if (FoldersList->ListCount() == 0) {
        FolderPanel->SetValue(1);
        RemoveButton->SetEnabled(false);
    } else {
        FoldersList->SetListIndex(0);
    }
}

void MainWindow::UpdateListItem(qint32 row) {
    // The current row is drawn anew whenever the current item changes, is
    // hidden or shown, or is found missing: the File menu's items follow it
    // (EnableMenuItems), also for a reader who never opens the menu.
    if (row == FoldersList->ListIndex()) fw::MenuBar::UpdateEnablingLater();
    if (row < 0 || row >= FoldersList->ListCount()) return;
    if (static_cast<std::size_t>(row) >= theApp().sf.size()) return;
    const VeilnestPtr item = theApp().sf[static_cast<std::size_t>(row)];
    FoldersList->SetCell(row, 0, item->FolderTitle());
    const bool visible = item->FolderVisible();
    const fw::PicturePtr icon = RowPicture(visible ? item->FolderXImage : item->FolderXImageDimmed);
    const fw::PicturePtr mask = RowPicture(item->FolderXImageMask);
    // An item without pictures keeps the row's old ones rather than none.
    if (icon) FoldersList->BigIcon(row, icon);
    if (mask) FoldersList->BigIconMask(row, mask);
    FoldersList->SetCell(row, 1, visible ? kListStatusVisible() : kListStatusInvisible());
}

void MainWindow::UpdateListItem() { UpdateListItem(FoldersList->ListIndex()); }

void MainWindow::UpdateVeilnest() {
    mVeilnest->ActionButtonEnabled = SwitchButton->Enabled();
    mVeilnest->FolderMissing = FolderMissing;
    UpdateListItem();
}

bool MainWindow::FoldersList_DrawButton(qint32 row) {
    return FoldersList->Cell(row, 1).compare(kListStatusVisible(), Qt::CaseInsensitive) == 0;
}

void MainWindow::FoldersList_Change() {
    const int row = FoldersList->ListIndex();
    if (row < 0 || static_cast<std::size_t>(row) >= theApp().sf.size()) {
        mVeilnest = std::make_shared<Veilnest>(nullptr);
    } else {
        mVeilnest = theApp().sf[static_cast<std::size_t>(row)];
    }
    mVeilnest->RefreshFolder();
    SetCurrentFolder();
    UpdateFolderInfos(mInfo->IsOpen());
}

void MainWindow::SetCurrentFolder() {
    MyFolderNotification& fn = mInfo->Watcher();
    fn.Unsubscribe();
    const fw::FolderItemPtr folder = mVeilnest->Folder();
    if (folder) fn.Subscribe(folder);
    mVeilnest->SetFolderIcon();
    foldericon->SetVeilnest(mVeilnest);
}

bool MainWindow::FastUpdateWithAliasRecord() {
    if (Exists(f)) return true;
    MyFolderNotification& fn = mInfo->Watcher();
    fn.Unsubscribe();
    f = mVeilnest->Folder();
    if (Exists(f)) {
        fn.Subscribe(f);
        mVeilnest->NoticeMissingFolder = false;
        return true;
    }
    return false;
}
