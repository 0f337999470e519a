// Hiding and showing 1,000 items of one folder through their records, beside
// the plain system calls of the same work: a no-replace rename and a durable
// rewrite of the folder's .hidden list per item (read, write a temporary file,
// fsync, rename over, fsync of the folder), as the record does. The folder's
// fsync is what makes the renames last: without it a crash may bring back the
// old list, or the item under its old name. Hiding and showing are timed apart;
// the other half of each round trip runs untimed. The bare renames are timed
// too, to show what the list costs.
//
// The records run under a GUI application (offscreen unless a platform is
// named), so their icons come from the icon theme as in the program. At the end
// each record figure is given as a multiple of its plain anchor from the same run.
#include "model/Veilnest.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kItems = 1000;

QString nameOf(int i) { return QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0')); }

// A fresh folder of kItems small files.
struct Folder {
    QTemporaryDir dir;
    Folder() {
        for (int i = 0; i < kItems; ++i) {
            QFile file(path(nameOf(i)));
            if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1) std::abort();
        }
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool renameNoReplace(const QByteArray& from, const QByteArray& to) {
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
}

QByteArray readAll(const QByteArray& path) {
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[16384];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

QByteArray folderOf(const QByteArray& path) { return path.left(path.lastIndexOf('/') + 1); }

// One change of the list, durable as the program makes it.
void rewriteList(const QByteArray& list, const QByteArray& name, bool hidden) {
    QList<QByteArray> lines = readAll(list).split('\n');
    lines.removeAll(QByteArray());
    if (hidden) lines.append(name); else lines.removeAll(name);
    if (lines.isEmpty()) {
        ::unlink(list.constData());
        return;
    }
    QByteArray bytes;
    for (const QByteArray& line : lines) bytes += line + '\n';
    const QByteArray temp = list + ".tmp";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()) || ::fsync(fd) != 0 ||
        ::close(fd) != 0 || ::rename(temp.constData(), list.constData()) != 0) {
        std::abort();
    }
    const int folder = ::open(folderOf(list).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0) std::abort();
}

// --- Through the records ---------------------------------------------------------

struct Records {
    Folder folder;
    std::vector<std::unique_ptr<Veilnest>> items;
    Records() {
        for (int i = 0; i < kItems; ++i) {
            items.push_back(std::make_unique<Veilnest>(fw::FolderItem::FromPath(folder.path(nameOf(i)))));
        }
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
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_RecordsHide(benchmark::State& state) {
    Records records;
    timedWithUndo(state, [&] { return records.hideAll(); }, [&] { return records.showAll(); });
}

void BM_RecordsShow(benchmark::State& state) {
    Records records;
    if (!records.hideAll()) state.SkipWithError("hide failed");
    timedWithUndo(state, [&] { return records.showAll(); }, [&] { return records.hideAll(); });
}

// --- The plain work ------------------------------------------------------------------

struct Plain {
    Folder folder;
    const QByteArray list = native(folder.path(QStringLiteral(".hidden")));
    bool hideAll() {
        for (int i = 0; i < kItems; ++i) {
            const QByteArray hiddenName = native(QLatin1Char('.') + nameOf(i));
            if (!renameNoReplace(native(folder.path(nameOf(i))), native(folder.path(QLatin1Char('.') + nameOf(i))))) {
                return false;
            }
            rewriteList(list, hiddenName, true);
        }
        return true;
    }
    bool showAll() {
        for (int i = 0; i < kItems; ++i) {
            const QByteArray hiddenName = native(QLatin1Char('.') + nameOf(i));
            // The entry goes first, as the record drops it before the rename.
            rewriteList(list, hiddenName, false);
            if (!renameNoReplace(native(folder.path(QLatin1Char('.') + nameOf(i))), native(folder.path(nameOf(i))))) {
                return false;
            }
        }
        return true;
    }
};

void BM_PlainRenameAndListHide(benchmark::State& state) {
    Plain plain;
    timedWithUndo(state, [&] { return plain.hideAll(); }, [&] { return plain.showAll(); });
}

void BM_PlainRenameAndListShow(benchmark::State& state) {
    Plain plain;
    if (!plain.hideAll()) state.SkipWithError("rename failed");
    timedWithUndo(state, [&] { return plain.showAll(); }, [&] { return plain.hideAll(); });
}

void BM_PlainRenamesOnly(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            renameNoReplace(native(folder.path(nameOf(i))), native(folder.path(QLatin1Char('.') + nameOf(i))));
        }
        for (int i = 0; i < kItems; ++i) {
            renameNoReplace(native(folder.path(QLatin1Char('.') + nameOf(i))), native(folder.path(nameOf(i))));
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems * 2);
}

// Hide and show interleave with their anchors, so a change of the machine's
// load meanwhile touches both sides of a ratio alike.
BENCHMARK(BM_PlainRenameAndListHide)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RecordsHide)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PlainRenameAndListShow)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RecordsShow)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PlainRenamesOnly)->Unit(benchmark::kMillisecond);

// The console report, followed by each record figure over its anchor: wall
// time (what the user waits for, mostly the disk's syncs) and the CPU time
// spent in the process (what the program adds to them).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            mTimes[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        ratio("BM_RecordsHide", "BM_PlainRenameAndListHide");
        ratio("BM_RecordsShow", "BM_PlainRenameAndListShow");
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };

    void ratio(const std::string& measured, const std::string& anchor) {
        const auto m = mTimes.find(measured);
        const auto a = mTimes.find(anchor);
        if (m == mTimes.end() || a == mTimes.end() || a->second.real <= 0 || a->second.cpu <= 0) return;
        std::printf("%s / %s: %.2fx wall, %.2fx CPU\n", measured.c_str(), anchor.c_str(),
                    m->second.real / a->second.real, m->second.cpu / a->second.cpu);
    }

    std::map<std::string, Times> mTimes;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
