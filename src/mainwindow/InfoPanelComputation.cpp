// The info panel's computation of an item's dates, counts and size, on an
// info thread: one walk of the whole tree gives the first-level counts as soon
// as the folder itself is listed, then the size, the visible counts and the
// counts of everything, written into the item's cache and into the table the
// computation put up.
#include "mainwindow/InfoPanel.h"

#include "controls/InfoCanvas.h"
#include "framework/core/Clock.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Locale.h"
#include "framework/core/Semaphore.h"
#include "framework/core/Yield.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowTexts.h"
#include "model/Veilnest.h"
#include "platform/DirectorySize.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <functional>

namespace {

// Long date, a blank and short time, in the user's own formats.
QString DateText(const fw::Date& date) {
    const QDateTime local = date.ToDateTime().toLocalTime();
    const QLocale locale = QLocale::system();
    return locale.toString(local.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat);
}

// Before the nested folders' words in the files' count; the same in every
// language, as the count's other fixed parts are.
VEILNEST_FIXED_TEXT(kFilesIn, " in")

enum class Counted { Folders, Files };

// "3 (+ 12 nested folders)", "5 (+ 40 in nested folders)".
QString CountText(std::int64_t firstLevel, std::int64_t nested, Counted counted) {
    return QString::number(firstLevel) + QStringLiteral(" (+ ") + QString::number(nested) +
           (counted == Counted::Files ? kFilesIn() : QString()) + MainWindowTexts::kInSubfolders() + QLatin1Char(')');
}

}  // namespace

void InfoPanel::ProcessInfo() {
    if (!w.f) return;
    // The window must outlive a computation that is waiting when it closes.
    const std::shared_ptr<fw::Window> keepWindow = w.weak_from_this().lock();
    const std::int64_t start = fw::clock::Ticks();
    const fw::SemaphoreGuard hold(*Processing);

    // The item and its file are taken once, now that this computation runs, so
    // an item selected meanwhile never receives another item's counts; the
    // table is written only while the item is still the one shown.
    const MainWindow::VeilnestPtr item = w.mVeilnest;
    const fw::FolderItemPtr file = w.f;
    std::shared_ptr<plat::DirectorySize> walk;

    // However the computation ends (finished, cancelled, failed, the thread
    // killed) the next one finds the semaphore free, no computation object
    // left behind, and no progress shown.
    struct Finish {
        InfoPanel& panel;
        const std::shared_ptr<plat::DirectorySize>& walk;
        ~Finish() {
            if (walk && panel.fs == walk) panel.fs = nullptr;
            if (panel.ShowInfoText) panel.ShowInfoControls(false);
        }
    } finish{*this, walk};

    // Another table may have been put up since, also for this same item
    // (another item shown from its stored info in between, then this one
    // again): this computation writes only into the table it reset.
    quint64 table = 0;
    const auto current = [&] { return w.mVeilnest == item && InfoTable == table; };
    const auto setRow = [&](const QString& key, const QString& value) {
        if (current()) FolderInfo->Data.SetValue(key, value);
    };
    // Values written show at once rather than at some later redraw.
    const auto redraw = [&] {
        if (current()) RenderTable();
    };
    const auto progressCheck = [&] {
        if (ShowInfoText) return;
        ShowInfoText = fw::clock::Ticks() - start > 60;
        if (ShowInfoText) ShowInfoControls(true);
    };
    // Gives way while the walk's own threads work. The progress comes up
    // once the computation has run more than a second, during the walk too,
    // so a long walk can be cancelled while it runs.
    const auto waitForWalk = [&](const std::function<bool()>& ready) {
        while (!ready()) {
            fw::WaitUntil([&] { return ready() || (!ShowInfoText && fw::clock::Ticks() - start > 60); });
            progressCheck();
        }
    };

    ShowInfoText = fw::clock::Ticks() - start > 60;
    if (ShowInfoText) ShowInfoControls(true);

    try {
        // The selection may have moved to no item while this one waited.
        if (!file || !file->Exists()) return;
        ResetInfo(file->Directory());
        table = InfoTable;
        const fw::FolderItemPtr parent = file->Parent();
        setRow(MainWindowTexts::kWhere(), parent ? parent->AbsolutePath() : QString());

        const fw::Date created = file->CreationDate();
        if (created.TotalSeconds() > 0) {
            item->CreationDate = DateText(created);
            item->SetFolderCreationDate(created);
            setRow(MainWindowTexts::kCreated(), item->CreationDate);
        }
        const fw::Date modified = file->ModificationDate();
        if (modified.TotalSeconds() > 0) {
            item->ModificationDate = DateText(modified);
            item->SetFolderModificationDate(modified);
            setRow(MainWindowTexts::kModified(), item->ModificationDate);
        }

        if (!file->Directory()) {
            const std::int64_t length = plat::PhysicalFileLength(file->AbsolutePath());
            item->FolderSize = static_cast<double>(std::max<std::int64_t>(0, length));
            setRow(MainWindowTexts::kSize(), item->FolderSizeText());
            redraw();
            return;
        }

        // From the first-level count on, this computation is the running one:
        // the cancelling handlers reach it, and the Option-key timer and the
        // window refresh leave the table to it. One walk gives every figure.
        // A cancel stops it below the folder: the folder's own listing is not
        // cut short, so its counts still show.
        walk = std::make_shared<plat::DirectorySize>();
        fs = walk;
        walk->Start(file->AbsolutePath());
        waitForWalk([&] { return walk->FirstLevelDone(); });
        progressCheck();
        const plat::DirectorySizeResult top = walk->FirstLevel();
        // A folder that can't be listed gives no first-level counts.
        const bool haveTop = top.completed;
        const std::int64_t folders1 = haveTop ? top.folderCount : 0;
        const std::int64_t files1 = haveTop ? top.filesCount : 0;
        const std::int64_t visibleFolders1 = haveTop ? top.visibleFolderCount : 0;
        const std::int64_t visibleFiles1 = haveTop ? top.visibleFilesCount : 0;
        if (haveTop) {
            item->FoldersText = QString::number(visibleFolders1);
            item->FilesText = QString::number(visibleFiles1);
            setRow(MainWindowTexts::kenclosedfolders(), item->FoldersText);
            setRow(MainWindowTexts::kenclosedfiles(), item->FilesText);
            redraw();
        }

        waitForWalk([&] { return walk->IsDone(); });
        progressCheck();
        const plat::DirectorySizeResult r = walk->Result();
        if (!r.completed || walk->Cancelled()) return;

        // The size of everything below. A redraw may give way, and a cancel
        // made then keeps the rest from being written.
        item->FolderSize = static_cast<double>(r.physicalSize);
        setRow(MainWindowTexts::kSize(), item->FolderSizeText());
        redraw();
        if (walk->Cancelled()) return;

        // The visible folders and files, leaving out what invisible folders hold.
        const std::int64_t nestedFolders = r.shownFolderCount - visibleFolders1;
        item->FoldersText = CountText(visibleFolders1, nestedFolders, Counted::Folders);
        item->FilesText = CountText(visibleFiles1, r.shownFilesCount - visibleFiles1, Counted::Files);
        setRow(MainWindowTexts::kenclosedfolders(), item->FoldersText);
        setRow(MainWindowTexts::kenclosedfiles(), item->FilesText);
        if (current()) TooManyFolders = nestedFolders > 300;
        redraw();
        if (walk->Cancelled()) return;

        // Every folder and file.
        item->FoldersLongText = CountText(folders1, r.folderCount - folders1, Counted::Folders);
        item->FilesLongText = CountText(files1, r.filesCount - files1, Counted::Files);
        if (OptionPressed) {
            setRow(MainWindowTexts::kenclosedfolders(), item->FoldersLongText);
            setRow(MainWindowTexts::kenclosedfiles(), item->FilesLongText);
        }
        item->SetInfoProcessed(true);
        redraw();
    } catch (const fw::ThreadEndException&) {
        throw;
    } catch (const std::exception&) {
        // A step that fails (the item gone between two steps) ends the
        // computation as a cancel would: what was written stays, the item is
        // not marked processed and is computed again at the next request.
        redraw();
    }
}
