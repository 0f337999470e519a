// Hiding and showing items through their records, beside the plain system
// calls of the same work (PlainHideShow.h): 1,000 and 10,000 items, ten to a
// folder and all in one folder, where every change rewrites a list that
// names thousands. Hiding and showing are timed apart; the other half of each
// round trip runs untimed. The bare renames are timed too, to show what the
// lists cost.
//
// The records run under a GUI application (offscreen unless a platform is
// named), so their icons come from the icon theme as in the program. At the end
// each record figure is given per item beside its plain anchor from the same
// run, and as a multiple of it.
#include "model/Veilnest.h"

#include "PlainHideShow.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A fresh scratch folder with the benchmark's items in it (small files).
struct Items {
    QTemporaryDir dir;
    QStringList paths;
    explicit Items(const benchmark::State& state)
        : paths(bench::MakeItems(dir.path(), int(state.range(0)), int(state.range(1)), false)) {}
};

// --- Through the records ---------------------------------------------------------

struct Records {
    Items made;
    std::vector<std::unique_ptr<Veilnest>> items;
    explicit Records(const benchmark::State& state) : made(state) {
        for (const QString& path : made.paths) items.push_back(std::make_unique<Veilnest>(fw::FolderItem::FromPath(path)));
    }
    bool hideAll() {
        for (auto& item : items) {
            if (item->Hide() != Veilnest::kDone) return false;
        }
        return true;
    }
    bool showAll() {
        for (auto& item : items) {
            if (item->Show() != Veilnest::kDone) return false;
        }
        return true;
    }
};

// Times `work` at every iteration; `undo` runs untimed after it, so every
// iteration starts where the first did.
template <typename Work, typename Undo>
void timedWithUndo(benchmark::State& state, Work work, Undo undo) {
    for (auto _ : state) {
        if (!work()) state.SkipWithError("the work failed");
        state.PauseTiming();
        if (!undo()) state.SkipWithError("the undo failed");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    bench::Label(state);
}

void BM_RecordsHide(benchmark::State& state) {
    Records records(state);
    timedWithUndo(state, [&] { return records.hideAll(); }, [&] { return records.showAll(); });
}

void BM_RecordsShow(benchmark::State& state) {
    Records records(state);
    if (!records.hideAll()) state.SkipWithError("hide failed");
    timedWithUndo(state, [&] { return records.showAll(); }, [&] { return records.hideAll(); });
}

// --- The plain work ------------------------------------------------------------------

struct Plain {
    Items made;
    bench::PlainHideShow plain;
    explicit Plain(const benchmark::State& state) : made(state), plain(made.paths) {}
};

void BM_PlainRenameAndListHide(benchmark::State& state) {
    Plain p(state);
    timedWithUndo(state, [&] { return p.plain.HideAll(); }, [&] { return p.plain.ShowAll(); });
}

void BM_PlainRenameAndListShow(benchmark::State& state) {
    Plain p(state);
    if (!p.plain.HideAll()) state.SkipWithError("rename failed");
    timedWithUndo(state, [&] { return p.plain.ShowAll(); }, [&] { return p.plain.HideAll(); });
}

void BM_PlainRenamesOnly(benchmark::State& state) {
    Plain p(state);
    for (auto _ : state) p.plain.RenamesOnly();
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
    bench::Label(state);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Hide and show interleave with their anchors, layout by layout, so a
    // change of the machine's load meanwhile touches both sides of a ratio alike.
    bench::RegisterByLayout({{"BM_PlainRenameAndListHide", BM_PlainRenameAndListHide},
                             {"BM_RecordsHide", BM_RecordsHide},
                             {"BM_PlainRenameAndListShow", BM_PlainRenameAndListShow},
                             {"BM_RecordsShow", BM_RecordsShow}},
                            [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(3.0); });
    bench::RegisterByLayout({{"BM_PlainRenamesOnly", BM_PlainRenamesOnly}},
                            [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); });
    bench::AnchoredReporter reporter({{"BM_RecordsHide", "BM_PlainRenameAndListHide"},
                                      {"BM_RecordsShow", "BM_PlainRenameAndListShow"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
