// The main window's item info panel: the table and its filling from the
// item's cache, and the computation of an item's dates, counts and size on an
// info thread. The panel's reactions to the user and to folder changes are in
// MainWindowInfo2.cpp.
#include "mainwindow/MainWindow.h"

#include "controls/CanvasScrollBar.h"
#include "controls/FolderDescription.h"
#include "controls/InfoCanvas.h"
#include "controls/PictButton.h"
#include "controls/Switch.h"
#include "framework/core/Clock.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Semaphore.h"
#include "framework/core/Yield.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/ProgressWheel.h"
#include "framework/ui/StaticText.h"
#include "mainwindow/InfoThread.h"
#include "model/BundlePictures.h"
#include "model/Veilnest.h"
#include "platform/DirectorySize.h"

#include <QDateTime>
#include <QLocale>
#include <QWidget>

#include <algorithm>

namespace {

// Long date, a blank and short time, in the user's own formats.
QString DateText(const fw::Date& date) {
    const QDateTime local = date.ToDateTime().toLocalTime();
    const QLocale locale = QLocale::system();
    return locale.toString(local.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat);
}

// "3 (+ 12 nested folders)", "5 (+ 40 in nested folders)".
QString CountText(std::int64_t firstLevel, std::int64_t nested, const QString& in) {
    return QString::number(firstLevel) + QStringLiteral(" (+ ") + QString::number(nested) + in +
           MainWindow::kInSubfolders() + QLatin1Char(')');
}

// One walk of `folder` on the walker's own threads while this thread gives
// way. True when it covered the whole tree; a walk cancelled before it
// started is not started at all.
bool Walk(plat::DirectorySize& walk, const fw::FolderItemPtr& folder, bool recursive, bool ignoreHidden) {
    if (walk.Cancelled()) return false;
    plat::DirectorySize::Options options;
    options.recursive = recursive;
    options.ignoreHiddenFolderContent = ignoreHidden;
    if (!walk.Start(folder->AbsolutePath(), options)) return false;
    fw::WaitUntil([&walk] { return walk.IsDone(); });
    return walk.Result().completed && !walk.Cancelled();
}

}  // namespace

void MainWindow::ResetInfo(bool dir) {
    ++InfoTable;
    TooManyFolders = false;
    FolderInfo->Data = InfoCanvas::Rows();
    const QString none = kNoInfoAvailable();
    InfoCanvas::Rows& data = FolderInfo->Data;
    data.SetValue(QStringLiteral("Sep1"), QStringLiteral("-"));
    data.SetValue(kCreated(), none);
    data.SetValue(kModified(), none);
    if (dir) {
        data.SetValue(QStringLiteral("Sep2"), QStringLiteral("-"));
        data.SetValue(kenclosedfolders(), none);
        data.SetValue(kenclosedfiles(), none);
    }
    data.SetValue(QStringLiteral("Sep3"), QStringLiteral("-"));
    data.SetValue(kSize(), none);
    data.SetValue(kWhere(), none);
}

void MainWindow::UpdateFolderInfos(bool show) {
    // The label and the group follow the triangle even when the settings set
    // it at launch to the value it already had, which raises no Action.
    Hideandshow->SetText(InfoTriangle->Value() ? kHideinfolabel() : kShowinfolabel());
    InfoGroup->SetVisible(InfoTriangle->Value());

    Initing = true;
    FolderMissing = false;
    const VeilnestPtr item = mVeilnest;
    f = item->Folder();

    if (!f && item->FolderAliasRecord.isEmpty()) {
        // The empty item stands in for no selection: nothing to preview or switch.
        ResetInfo(item->FolderDirectory);
        foldericon->SetVisible(false);
        SwitchButton->SetEnabled(false);
    } else {
        foldericon->SetVisible(true);
        if (f && f->Exists()) {
            // A leading dot hides an item on this system whatever its flag says.
            item->SetFolderVisible(f->Visible() && !f->Name().startsWith(QLatin1Char('.')));
        } else {
            FolderMissing = true;
        }
        SwitchButton->Enable(!(FolderMissing && item->NoticeMissingFolder));
        SwitchButton->doAnimation = false;
        SwitchButton->SetValue(item->FolderVisible());
        SwitchButton->doAnimation = true;
        foldericon->Update();
        Initing = false;
        if (show) {
            if (item->InfoProcessed() || FolderMissing) {
                ResetInfo(item->FolderDirectory);
                InfoCanvas::Rows& data = FolderInfo->Data;
                data.SetValue(kCreated(), item->CreationDate);
                data.SetValue(kModified(), item->ModificationDate);
                if (item->FolderDirectory) {
                    data.SetValue(kenclosedfolders(), OptionPressed ? item->FoldersLongText : item->FoldersText);
                    data.SetValue(kenclosedfiles(), OptionPressed ? item->FilesLongText : item->FilesText);
                }
                data.SetValue(kSize(), item->FolderSizeText());
                data.SetValue(kWhere(), item->FolderPath);
            } else {
                // Until the computation gets to it, the table says nothing
                // rather than showing the item shown before.
                ResetInfo(item->FolderDirectory);
                // Nothing keeps the thread: the scheduler holds it until it ends.
                std::make_shared<InfoThread>(std::dynamic_pointer_cast<MainWindow>(weak_from_this().lock()))->Start();
            }
        }
    }

    UpdateVeilnest();
    CanvasScrollBar1->SetValue(0);
    FolderInfo->RefreshImage();
    FolderInfo->ResetScrollBars();
}

void MainWindow::ShowInfoControls(bool show) {
    CalcText->SetVisible(show);
    CalcArrows->SetVisible(show);
    CancelCalcButton->SetVisible(show);
    if (show) {
        CalcText->SetText(KUpdateSize());
        CalcText->SetTextAlign(fw::StaticText::Alignment::Right);
    } else {
        CalcText->SetText(kNeedUpdate());
        CalcText->SetTextAlign(fw::StaticText::Alignment::Left);
    }
    if (QWidget* widget = Widget()) widget->update();
}

void MainWindow::FolderInfo_Open() {
    FolderInfo->scLeft = 0;
    FolderInfo->scTop = 0;
    FolderInfo->vScrollBar = CanvasScrollBar1;
    FolderInfo->HideScrollBars = true;
}

void MainWindow::CancelCalcButton_Open() {
    CancelCalcButton->icon = CancelPict();
    CancelCalcButton->mask = CancelPictMask();
}

void MainWindow::CancelCalcButton_Action() {
    if (fs) fs->Cancel();
}

void MainWindow::ProcessInfo() {
    if (!f) return;
    // The window must outlive a computation that is waiting when it closes.
    const std::shared_ptr<fw::Window> keepWindow = weak_from_this().lock();
    const std::int64_t start = fw::clock::Ticks();
    const fw::SemaphoreGuard hold(*Processing);

    // The item and its file are taken once, now that this computation runs, so
    // an item selected meanwhile never receives another item's counts; the
    // table is written only while the item is still the one shown.
    const VeilnestPtr item = mVeilnest;
    const fw::FolderItemPtr file = f;
    std::shared_ptr<plat::DirectorySize> walk;

    // However the computation ends (finished, cancelled, failed, the thread
    // killed) the next one finds the semaphore free, no computation object
    // left behind, and no progress shown.
    struct Finish {
        MainWindow& w;
        const std::shared_ptr<plat::DirectorySize>& walk;
        ~Finish() {
            if (walk && w.fs == walk) w.fs = nullptr;
            if (w.ShowInfoText) w.ShowInfoControls(false);
        }
    } finish{*this, walk};

    // Another table may have been put up since, also for this same item
    // (another item shown from its stored info in between, then this one
    // again): this computation writes only into the table it reset.
    quint64 table = 0;
    const auto current = [&] { return mVeilnest == item && InfoTable == table; };
    const auto setRow = [&](const QString& key, const QString& value) {
        if (current()) FolderInfo->Data.SetValue(key, value);
    };
    // Values written show at once rather than at some later redraw.
    const auto redraw = [&] {
        if (current()) FolderInfo->RefreshImage();
    };
    const auto progressCheck = [&] {
        if (ShowInfoText) return;
        ShowInfoText = fw::clock::Ticks() - start > 60;
        if (ShowInfoText) ShowInfoControls(true);
    };

    ShowInfoText = fw::clock::Ticks() - start > 60;
    if (ShowInfoText) ShowInfoControls(true);

    try {
        // The selection may have moved to no item while this one waited.
        if (!file || !file->Exists()) return;
        ResetInfo(file->Directory());
        table = InfoTable;
        const fw::FolderItemPtr parent = file->Parent();
        setRow(kWhere(), parent ? parent->AbsolutePath() : QString());

        const fw::Date created = file->CreationDate();
        if (created.TotalSeconds() > 0) {
            item->CreationDate = DateText(created);
            item->SetFolderCreationDate(created);
            setRow(kCreated(), item->CreationDate);
        }
        const fw::Date modified = file->ModificationDate();
        if (modified.TotalSeconds() > 0) {
            item->ModificationDate = DateText(modified);
            item->SetFolderModificationDate(modified);
            setRow(kModified(), item->ModificationDate);
        }

        if (!file->Directory()) {
            const std::int64_t length = plat::PhysicalFileLength(file->AbsolutePath());
            item->FolderSize = static_cast<double>(std::max<std::int64_t>(0, length));
            setRow(kSize(), item->FolderSizeText());
            redraw();
            return;
        }

        // From the first-level count on, this computation is the running one:
        // the cancelling handlers reach it, and the Option-key timer and the
        // window refresh leave the table to it. A cancel made now keeps the
        // passes from starting; the first-level listing, on an object of its
        // own, is not cut short, so its counts still show.
        walk = std::make_shared<plat::DirectorySize>();
        fs = walk;
        plat::DirectorySize firstLevel;
        // A folder that can't be listed gives no first-level counts.
        const bool haveTop = Walk(firstLevel, file, false, false);
        progressCheck();
        const plat::DirectorySizeResult top = firstLevel.Result();
        const std::int64_t folders1 = haveTop ? top.folderCount : 0;
        const std::int64_t files1 = haveTop ? top.filesCount : 0;
        const std::int64_t visibleFolders1 = haveTop ? top.visibleFolderCount : 0;
        const std::int64_t visibleFiles1 = haveTop ? top.visibleFilesCount : 0;
        if (haveTop) {
            item->FoldersText = QString::number(visibleFolders1);
            item->FilesText = QString::number(visibleFiles1);
            setRow(kenclosedfolders(), item->FoldersText);
            setRow(kenclosedfiles(), item->FilesText);
            redraw();
        }

        // Pass 1: the size of everything below.
        if (!Walk(*walk, file, true, false)) return;
        progressCheck();
        if (walk->Cancelled()) return;
        item->FolderSize = static_cast<double>(walk->Result().physicalSize);
        setRow(kSize(), item->FolderSizeText());
        redraw();

        // Pass 2: visible folders and files, invisible folders not entered.
        if (Walk(*walk, file, true, true)) {
            progressCheck();
            if (!walk->Cancelled()) {
                const plat::DirectorySizeResult r = walk->Result();
                const std::int64_t nestedFolders = r.visibleFolderCount - visibleFolders1;
                item->FoldersText = CountText(visibleFolders1, nestedFolders, QString());
                item->FilesText = CountText(visibleFiles1, r.visibleFilesCount - visibleFiles1, QStringLiteral(" in"));
                setRow(kenclosedfolders(), item->FoldersText);
                setRow(kenclosedfiles(), item->FilesText);
                if (current()) TooManyFolders = nestedFolders > 300;
                redraw();
            }
        }

        // Pass 3: every folder and file.
        if (Walk(*walk, file, true, false)) {
            progressCheck();
            if (!walk->Cancelled()) {
                const plat::DirectorySizeResult r = walk->Result();
                item->FoldersLongText = CountText(folders1, r.folderCount - folders1, QString());
                item->FilesLongText = CountText(files1, r.filesCount - files1, QStringLiteral(" in"));
                if (OptionPressed) {
                    setRow(kenclosedfolders(), item->FoldersLongText);
                    setRow(kenclosedfiles(), item->FilesLongText);
                }
                item->SetInfoProcessed(true);
                redraw();
            }
        }
    } catch (const fw::ThreadEndException&) {
        throw;
    } catch (const std::exception&) {
        // A step that fails (the item gone between two steps) ends the
        // computation as a cancel would: what was written stays, the item is
        // not marked processed and is computed again at the next request.
        redraw();
    }
}
