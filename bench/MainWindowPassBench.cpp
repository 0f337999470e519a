// Hide All and Show All through the main window, at 1,000 and 10,000 items,
// ten to a folder and all in one folder: the time of each pass beside the
// plain anchor doing the same work to the same layout (a no-replace rename and
// a durable rewrite of the folder's .hidden list per item, PlainHideShow.h),
// and the longest the event loop went without a turn meanwhile, as a 5 ms
// timer sees it; beside that, the same timer's longest gap on an idle event
// loop, the best the window can do.
#include "support/MainWindowProbe.h"

#include "MainWindowBench.h"
#include "PlainHideShow.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

using bench::GapWatch;
using bench::Spin;

struct Items : bench::ScratchItems {
    using ScratchItems::ScratchItems;
    bool All(bool hidden) const {
        return std::all_of(paths.begin(), paths.end(), [&](const QString& path) {
            const QFileInfo shown(path);
            return QFileInfo::exists(hidden ? shown.dir().filePath(QLatin1Char('.') + shown.fileName()) : path);
        });
    }
};

// The items listed in the open main window with the last row selected, as
// after a drop (the selected item is changed through the switch).
class OpenWindow {
public:
    explicit OpenWindow(const benchmark::State& state) : mItems(state), mOpen(mItems.paths) {
        window = mOpen.window;
        mOpen.List().SetListIndex(mOpen.List().ListCount() - 1);
        Spin(100);
    }

    bool AllHidden() const { return mItems.All(true); }
    bool AllShown() const { return mItems.All(false); }

    std::shared_ptr<MainWindow> window;

private:
    Items mItems;
    bench::OpenMainWindow mOpen;
};

void BM_IdleEventLoop(benchmark::State& state) { bench::IdleEventLoop(state); }

// One pass as the launch and the quit run it, timed as a whole.
void RunPass(benchmark::State& state, bool hide) {
    OpenWindow open(state);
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
    state.SetItemsProcessed(state.iterations() * state.range(0));
    bench::Label(state);
}

void BM_HideAll(benchmark::State& state) { RunPass(state, true); }
void BM_ShowAll(benchmark::State& state) { RunPass(state, false); }

// The same work by the plain system calls, on the same layout.
void RunPlain(benchmark::State& state, bool hide) {
    const Items items(state);
    bench::PlainHideShow plain(items.paths);
    for (auto _ : state) {
        state.PauseTiming();
        if (!hide && !plain.HideAll()) state.SkipWithError("the preparing hide failed");
        state.ResumeTiming();
        if (!(hide ? plain.HideAll() : plain.ShowAll())) state.SkipWithError("the work failed");
        state.PauseTiming();
        if (hide && !plain.ShowAll()) state.SkipWithError("the undo failed");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    bench::Label(state);
}

void BM_PlainHideAll(benchmark::State& state) { RunPlain(state, true); }
void BM_PlainShowAll(benchmark::State& state) { RunPlain(state, false); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_IdleEventLoop", BM_IdleEventLoop)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
    // Each pass beside its anchor, layout by layout, so a change of the
    // machine's load meanwhile touches both sides of a ratio alike.
    bench::RegisterByLayout({{"BM_PlainHideAll", BM_PlainHideAll},
                             {"BM_HideAll", BM_HideAll},
                             {"BM_PlainShowAll", BM_PlainShowAll},
                             {"BM_ShowAll", BM_ShowAll}},
                            [](benchmark::internal::Benchmark* b) {
                                b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
                            });
    bench::AnchoredReporter reporter({{"BM_HideAll", "BM_PlainHideAll"}, {"BM_ShowAll", "BM_PlainShowAll"}});
    return bench::RunBenchmarks(argc, argv, &reporter);
}
