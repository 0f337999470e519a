// 1,000 and 10,000 folders dropped on the main window's list: the time until
// the drop is handled (all of them listed) and the longest the event loop went without a
// turn meanwhile, as a 5 ms timer sees it; beside it, the same timer's
// longest gap on an idle event loop, the best the window can do. Then the
// list filled again while the window is on screen, and what the launch's
// fill of the same list costs before the first paint. The save of the list
// that follows the drop is reported beside it.
#include "support/FileDrop.h"
#include "support/MainWindowProbe.h"

#include "MainWindowBench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using bench::GapWatch;
using bench::Spin;

constexpr int kItems = 1000;
constexpr int kManyItems = 10000;
// The longest the window may go without a turn of its event loop.
constexpr double kTargetGapMs = 50;

// kManyItems folders, made once for the whole run; the first `count` of them.
QStringList Folders(int count = kItems) {
    static QTemporaryDir scratch(QDir::homePath() + QStringLiteral("/bench-XXXXXX"));
    static const QStringList paths = [] {
        if (!scratch.isValid()) std::abort();
        QStringList made;
        for (int i = 0; i < kManyItems; ++i) {
            made << scratch.filePath(QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0')));
            if (!QDir().mkpath(made.back())) std::abort();
        }
        return made;
    }();
    return paths.mid(0, count);
}

// Drops the folders on the list as a file manager does.
void Drop(QWidget* target, const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    testsupport::Drop(target, urls);
}

// Lets the save the drop started end before the window goes.
void WaitForSave(const MainWindow& window) {
    for (int i = 0; i < 3000 && MainWindowProbe::Save(window) != nullptr; ++i) Spin(10);
}

void BM_IdleEventLoop(benchmark::State& state) { bench::IdleEventLoop(state); }

// The drop on an empty list, timed as a whole.
void BM_DropItems(benchmark::State& state) {
    const int count = int(state.range(0));
    const QStringList folders = Folders(count);
    bench::OpenMainWindow open({});
    GapWatch watch;
    double longest = 0;
    for (auto _ : state) {
        watch.Restart();
        Drop(open.List().Viewport(), folders);
        watch.Mark();
        longest = std::max(longest, watch.LongestMs());
    }
    if (open.List().ListCount() != count || open.app().sf.size() != std::size_t(count))
        state.SkipWithError("the drop missed items");
    // The save of the new list follows the drop on the save thread: how long
    // it takes, and the longest gap it leaves the event loop.
    QElapsedTimer save;
    save.start();
    watch.Restart();
    WaitForSave(*open.window);
    watch.Mark();
    state.counters["save_ms"] = double(save.nsecsElapsed()) / 1e6;
    state.counters["save_gap_ms"] = watch.LongestMs();
    state.counters["longest_gap_ms"] = longest;
    state.SetItemsProcessed(state.iterations() * count);
}

// The list filled again from the items while the window is on screen.
void BM_RefillShownList(benchmark::State& state) {
    bench::OpenMainWindow open(Folders());
    GapWatch watch;
    double longest = 0;
    for (auto _ : state) {
        watch.Restart();
        MainWindowProbe::UpdateList(*open.window);
        watch.Mark();
        longest = std::max(longest, watch.LongestMs());
    }
    if (open.List().ListCount() != kItems) state.SkipWithError("the refill missed items");
    state.counters["longest_gap_ms"] = longest;
    state.counters["launch_fill_ms"] = open.fillMs;
    state.SetItemsProcessed(state.iterations() * kItems);
}

BENCHMARK(BM_IdleEventLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_DropItems)->Arg(kItems)->Arg(kManyItems)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RefillShownList)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The console report, followed by the longest gap of each measured run, the
// idle loop's beside it and their ratio, and each drop's time per item (the
// median of its runs, with their spread).
class GapReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string name =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            if (run.run_name.function_name == "BM_DropItems") {
                mDropMs[name].push_back(run.GetAdjustedRealTime() / std::atof(run.run_name.args.c_str()));
            }
            const auto gap = run.counters.find("longest_gap_ms");
            if (gap == run.counters.end()) continue;
            double& worst = mWorstGapMs[name];
            worst = std::max(worst, double(gap->second));
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [name, perItem] : mDropMs) {
            std::sort(perItem.begin(), perItem.end());
            std::printf("%s: %.3f ms per item (median of %zu runs, %.3f-%.3f)\n", name.c_str(),
                        perItem[perItem.size() / 2], perItem.size(), perItem.front(), perItem.back());
        }
        const auto idle = mWorstGapMs.find("BM_IdleEventLoop");
        if (idle == mWorstGapMs.end() || idle->second <= 0) return;
        for (const auto& [name, worst] : mWorstGapMs) {
            if (name == idle->first) continue;
            std::printf("%s: longest event-loop gap %.1f ms, idle loop %.1f ms, ratio %.1fx (target: %.0f ms)\n",
                        name.c_str(), worst, idle->second, worst / idle->second, kTargetGapMs);
        }
    }

private:
    std::map<std::string, double> mWorstGapMs;
    std::map<std::string, std::vector<double>> mDropMs;
};

}  // namespace

int main(int argc, char** argv) {
    GapReporter reporter;
    return bench::RunBenchmarks(argc, argv, &reporter);
}
