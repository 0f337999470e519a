// Hide All and Show All over 1,000 items through the main window: the time
// of each pass and the longest the event loop went without a turn meanwhile,
// as a 5 ms timer sees it; beside it, the same timer's longest gap on an
// idle event loop, the best the window can do.
#include "support/MainWindowProbe.h"

#include "MainWindowBench.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

using bench::GapWatch;
using bench::Spin;

constexpr int kItems = 1000;

QString NameOf(int i) { return QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0')); }

// kItems folders of a scratch folder, listed in the open main window with
// the first row selected.
class OpenWindow {
public:
    OpenWindow() : mScratch(QDir::homePath() + QStringLiteral("/bench-XXXXXX")), mOpen(Listed(mScratch)) {
        window = mOpen.window;
    }

    bool AllHidden() const { return Count(true) == kItems; }
    bool AllShown() const { return Count(false) == kItems; }

    std::shared_ptr<MainWindow> window;

private:
    static QStringList Listed(const QTemporaryDir& scratch) {
        if (!scratch.isValid()) std::abort();
        QStringList paths;
        for (int i = 0; i < kItems; ++i) {
            paths << scratch.filePath(NameOf(i));
            if (!QDir().mkpath(paths.back())) std::abort();
        }
        return paths;
    }
    int Count(bool hidden) const {
        int n = 0;
        for (int i = 0; i < kItems; ++i) {
            n += QFileInfo::exists(mScratch.filePath(hidden ? QLatin1Char('.') + NameOf(i) : NameOf(i))) ? 1 : 0;
        }
        return n;
    }
    QTemporaryDir mScratch;
    bench::OpenMainWindow mOpen;
};

void BM_IdleEventLoop(benchmark::State& state) { bench::IdleEventLoop(state); }

// One pass as the launch and the quit run it, timed as a whole.
void RunPass(benchmark::State& state, bool hide) {
    OpenWindow open;
    GapWatch watch;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every item in the state the pass starts from.
        if (hide) {
            MainWindowProbe::ShowFolders(*open.window);
        } else {
            MainWindowProbe::HideFolders(*open.window);
        }
        if (!(hide ? open.AllShown() : open.AllHidden())) state.SkipWithError("the preparing pass missed items");
        Spin(100);
        watch.Restart();
        state.ResumeTiming();
        if (hide) {
            MainWindowProbe::HideFolders(*open.window);
        } else {
            MainWindowProbe::ShowFolders(*open.window);
        }
        watch.Mark();
        longest = std::max(longest, watch.LongestMs());
        if (!(hide ? open.AllHidden() : open.AllShown())) state.SkipWithError("the pass missed items");
    }
    state.counters["longest_gap_ms"] = longest;
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_HideAll(benchmark::State& state) { RunPass(state, true); }
void BM_ShowAll(benchmark::State& state) { RunPass(state, false); }

BENCHMARK(BM_IdleEventLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_HideAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ShowAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);


}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
