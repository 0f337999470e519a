// Adding, listing and removing items in the main window at 1,000 and 10,000
// items, ten to a folder and all in one folder, each beside a plain Qt anchor
// doing the same job to the same items in the same run:
//
// - the drop of every item on an empty list, until it is handled (all of
//   them listed), beside a shown QListWidget that gets the same paths: a
//   lstat each, a look-up among the identities listed so far, a row with its
//   theme icon, a turn of the event loop every 5 ms; the longest the event loop
//   went without a turn is given beside it, as a 5 ms timer sees it;
// - the launch's fill of the list before the first paint, with every other
//   item hidden (a leading dot and a line in its folder's .hidden, so a folder
//   of thousands has a list of thousands), beside a hidden QListWidget filled
//   with the same rows: a lstat, the theme icon and the status text each;
// - removals of the first row, one at a time, beside a QListWidget row taken;
//   the save of the list that follows each (the program's catalog, the
//   anchor's remaining paths rewritten durably to a file) is untimed and
//   given apart, per removal. Given per removal, not per item of the list.
//
// The figures are given per item beside their anchors (PlainHideShow.h).
#include "support/FileDrop.h"
#include "support/MainWindowProbe.h"

#include "MainWindowBench.h"
#include "PlainHideShow.h"

#include "framework/ui/Testing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QListWidget>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using bench::GapWatch;
using bench::Spin;

// How many first rows a removal benchmark takes off, one at a time.
constexpr int kRemovals = 50;

struct Items : bench::ScratchItems {
    using ScratchItems::ScratchItems;
    // Every other item hidden as the program hides it, each folder's list
    // written once; `paths` then names them where they are.
    void HideEveryOther() {
        QHash<QString, QByteArray> lists;
        for (qsizetype i = 1; i < paths.size(); i += 2) {
            const QFileInfo shown(paths[i]);
            const QString hidden = shown.dir().filePath(QLatin1Char('.') + shown.fileName());
            if (!QDir().rename(paths[i], hidden)) std::abort();
            lists[shown.dir().filePath(QStringLiteral(".hidden"))] += QFile::encodeName(QLatin1Char('.') + shown.fileName()) + '\n';
            paths[i] = hidden;
        }
        for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
            QFile list(it.key());
            if (!list.open(QIODevice::WriteOnly) || list.write(it.value()) != it.value().size()) std::abort();
        }
    }
};

// The rows' picture, as a plain program takes it from the icon theme.
QIcon FolderIcon() {
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor")) {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    return QIcon::fromTheme(QStringLiteral("folder"));
}

void BM_IdleEventLoop(benchmark::State& state) { bench::IdleEventLoop(state); }

// ---- The drop ----------------------------------------------------------------------

void BM_DropItems(benchmark::State& state) {
    const Items items(state);
    QList<QUrl> urls;
    for (const QString& path : items.paths) urls << QUrl::fromLocalFile(path);
    bench::OpenMainWindow open({});
    GapWatch watch;
    double longest = 0;
    for (auto _ : state) {
        watch.Restart();
        testsupport::Drop(open.List().Viewport(), urls);
        watch.Mark();
        longest = std::max(longest, watch.LongestMs());
    }
    if (open.List().ListCount() != items.paths.size() || open.app().sf.size() != std::size_t(items.paths.size()))
        state.SkipWithError("the drop missed items");
    // The save the drop started ends before the window goes.
    for (int i = 0; i < 60000 && MainWindowProbe::Save(*open.window) != nullptr; ++i) Spin(1);
    state.counters["longest_gap_ms"] = longest;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    bench::Label(state);
}

void BM_PlainDrop(benchmark::State& state) {
    const Items items(state);
    const QIcon icon = FolderIcon();
    QListWidget list;
    list.setIconSize(QSize(32, 32));
    list.resize(300, 480);
    list.show();
    Spin(100);
    GapWatch watch;
    double longest = 0;
    for (auto _ : state) {
        watch.Restart();
        QSet<QPair<quint64, quint64>> listed;
        QElapsedTimer sinceTurn;
        sinceTurn.start();
        for (const QString& path : items.paths) {
            struct stat info {};
            if (::lstat(QFile::encodeName(path).constData(), &info) != 0) state.SkipWithError("lstat failed");
            if (listed.contains({info.st_dev, info.st_ino})) continue;
            listed.insert({info.st_dev, info.st_ino});
            new QListWidgetItem(icon, QFileInfo(path).fileName(), &list);
            // The event loop gets a turn as often as the program's timers
            // would want one, not at every item.
            if (sinceTurn.hasExpired(5)) {
                QCoreApplication::processEvents();
                sinceTurn.start();
            }
        }
        watch.Mark();
        longest = std::max(longest, watch.LongestMs());
    }
    if (list.count() != items.paths.size()) state.SkipWithError("the anchor missed items");
    state.counters["longest_gap_ms"] = longest;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    bench::Label(state);
}

// ---- The launch's fill -------------------------------------------------------------

void BM_LaunchFill(benchmark::State& state) {
    Items items(state);
    items.HideEveryOther();
    for (auto _ : state) {
        const bench::OpenMainWindow open(items.paths);
        if (open.List().ListCount() != items.paths.size()) state.SkipWithError("the fill missed items");
        state.SetIterationTime(open.fillMs / 1e3);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    bench::Label(state);
}

void BM_PlainFill(benchmark::State& state) {
    Items items(state);
    items.HideEveryOther();
    const QIcon icon = FolderIcon();
    for (auto _ : state) {
        QElapsedTimer fill;
        fill.start();
        QListWidget list;
        list.setIconSize(QSize(32, 32));
        for (const QString& path : items.paths) {
            struct stat info {};
            if (::lstat(QFile::encodeName(path).constData(), &info) != 0) state.SkipWithError("lstat failed");
            const QString name = QFileInfo(path).fileName();
            auto* row = new QListWidgetItem(icon, name, &list);
            row->setToolTip(name.startsWith(QLatin1Char('.')) ? QStringLiteral("Invisible") : QStringLiteral("Visible"));
        }
        state.SetIterationTime(double(fill.nsecsElapsed()) / 1e9);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    bench::Label(state);
}

// ---- Removals ----------------------------------------------------------------------

void BM_RemoveFirstRows(benchmark::State& state) {
    const Items items(state);
    bench::OpenMainWindow open(items.paths);
    QWidget* list = open.List().Widget();
    double saveMs = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRemovals; ++i) {
            open.List().SetListIndex(0);
            list->setFocus();
            fw::testing::PressKey(list, Qt::Key_Delete);
            // The save follows on the save thread while the window goes on;
            // it is reported apart.
            state.PauseTiming();
            QElapsedTimer save;
            save.start();
            while (MainWindowProbe::Save(*open.window) != nullptr) Spin(1);
            saveMs += double(save.nsecsElapsed()) / 1e6;
            state.ResumeTiming();
        }
    }
    state.counters["save_ms_each"] = saveMs / kRemovals;
    if (open.List().ListCount() != items.paths.size() - kRemovals) state.SkipWithError("a removal was missed");
    state.counters["items"] = kRemovals;
    bench::Label(state);
}

void BM_PlainRemoveFirstRows(benchmark::State& state) {
    const Items items(state);
    const QIcon icon = FolderIcon();
    QListWidget list;
    list.setIconSize(QSize(32, 32));
    for (const QString& path : items.paths) new QListWidgetItem(icon, path, &list);
    list.show();
    Spin(100);
    const QByteArray saved = QFile::encodeName(QDir::homePath() + QStringLiteral("/plain-list"));
    double saveMs = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRemovals; ++i) {
            delete list.takeItem(0);
            QCoreApplication::processEvents();
            state.PauseTiming();
            QElapsedTimer save;
            save.start();
            QByteArray bytes;
            for (int row = 0; row < list.count(); ++row) bytes += QFile::encodeName(list.item(row)->text()) + '\n';
            const QByteArray temp = saved + ".tmp";
            const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()) ||
                ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.constData(), saved.constData()) != 0) {
                std::abort();
            }
            saveMs += double(save.nsecsElapsed()) / 1e6;
            state.ResumeTiming();
        }
    }
    state.counters["save_ms_each"] = saveMs / kRemovals;
    ::unlink(saved.constData());
    state.counters["items"] = kRemovals;
    bench::Label(state);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_IdleEventLoop", BM_IdleEventLoop)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
    // Each beside its anchor, layout by layout, so a change of the machine's
    // load meanwhile touches both sides of a ratio alike.
    const auto once = [](benchmark::internal::Benchmark* b) {
        return b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
    };
    bench::RegisterByLayout({{"BM_PlainDrop", BM_PlainDrop}, {"BM_DropItems", BM_DropItems}}, once);
    // The fills are timed by the benchmarks themselves: the window's setting up
    // and showing around its fill are not part of it.
    bench::RegisterByLayout({{"BM_PlainFill", BM_PlainFill}, {"BM_LaunchFill", BM_LaunchFill}},
                            [&](benchmark::internal::Benchmark* b) { once(b)->UseManualTime(); });
    bench::RegisterByLayout(
        {{"BM_PlainRemoveFirstRows", BM_PlainRemoveFirstRows}, {"BM_RemoveFirstRows", BM_RemoveFirstRows}}, once);
    bench::AnchoredReporter reporter({{"BM_DropItems", "BM_PlainDrop"},
                                      {"BM_LaunchFill", "BM_PlainFill"},
                                      {"BM_RemoveFirstRows", "BM_PlainRemoveFirstRows"}});
    return bench::RunBenchmarks(argc, argv, &reporter);
}
