#pragma once

// What the hide-and-show benchmarks share: items laid out in a scratch folder,
// all in one folder or a few to a folder; the plain work of hiding and showing
// them, the anchor (a no-replace rename and a durable rewrite of the folder's
// .hidden list per item: read, write a temporary file, fsync, rename over,
// fsync of the folder, as the program does; the folder's fsync is what makes
// the renames last); and a report of each measured figure per item beside its
// anchor's, over the runs made.
//
// Each benchmark takes two arguments: the number of items and how many of
// them share a folder (the number of items itself: all in one folder).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

inline QString ItemName(int i) { return QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0')); }

// `count` items made under `root`: `perFolder` to a folder of their own, or
// all directly in `root` when `perFolder` is `count` or more. Folders or small
// files, as asked.
inline QStringList MakeItems(const QString& root, int count, int perFolder, bool folders) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString folder =
            perFolder >= count ? root : root + QStringLiteral("/Folder %1").arg(i / perFolder, 5, 10, QLatin1Char('0'));
        const QString path = folder + QLatin1Char('/') + ItemName(i);
        if (folders) {
            if (!QDir().mkpath(path)) std::abort();
        } else {
            QFile file(path);
            if ((!QDir().mkpath(folder)) || !file.open(QIODevice::WriteOnly) || file.write("x") != 1) std::abort();
        }
        paths << path;
    }
    return paths;
}

// The benchmark's folders (state.range(0) of them, state.range(1) to a
// folder) in a scratch folder of the home, gone with it.
struct ScratchItems {
    QTemporaryDir scratch{QDir::homePath() + QStringLiteral("/bench-XXXXXX")};
    QStringList paths;
    explicit ScratchItems(const benchmark::State& state) {
        if (!scratch.isValid()) std::abort();
        paths = MakeItems(scratch.path(), int(state.range(0)), int(state.range(1)), true);
    }
};

// The folder's counts as the benchmark's label: "10000 items, all in one folder".
inline void Label(benchmark::State& state) {
    const auto count = state.range(0);
    const auto perFolder = state.range(1);
    state.SetLabel(perFolder >= count ? std::to_string(count) + " items, all in one folder"
                                      : std::to_string(count) + " items, " + std::to_string(perFolder) +
                                            " to a folder");
}

// Registers each benchmark of `benchmarks` for the two layouts at 1,000 and
// 10,000 items (ten to a folder, and all in one), layout by layout in the
// order given, each set up by `configure`.
template <typename Configure>
void RegisterByLayout(const std::vector<std::pair<const char*, void (*)(benchmark::State&)>>& benchmarks,
                      Configure configure) {
    for (const int count : {1000, 10000}) {
        for (const int perFolder : {10, count}) {
            for (const auto& [name, function] : benchmarks) {
                configure(benchmark::RegisterBenchmark(name, function)->Args({count, perFolder}));
            }
        }
    }
}

namespace plain {

inline QByteArray Native(const QString& path) { return QFile::encodeName(path); }

inline bool RenameNoReplace(const QByteArray& from, const QByteArray& to) {
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
}

inline QByteArray ReadAll(const QByteArray& path) {
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[16384];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

inline QByteArray FolderOf(const QByteArray& path) { return path.left(path.lastIndexOf('/') + 1); }

// One change of the list, durable as the program makes it.
inline void RewriteList(const QByteArray& list, const QByteArray& name, bool hidden) {
    QList<QByteArray> lines = ReadAll(list).split('\n');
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
    const int folder = ::open(FolderOf(list).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0) std::abort();
}

}  // namespace plain

// The anchor: the items at `paths` hidden and shown by the plain system calls.
class PlainHideShow {
public:
    explicit PlainHideShow(const QStringList& paths) {
        for (const QString& path : paths) {
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            const QString folder = path.left(slash + 1);
            const QString name = path.mid(slash + 1);
            mItems.push_back({plain::Native(path), plain::Native(folder + QLatin1Char('.') + name),
                              plain::Native(QLatin1Char('.') + name), plain::Native(folder + QStringLiteral(".hidden"))});
        }
    }
    bool HideAll() {
        for (const Item& item : mItems) {
            if (!plain::RenameNoReplace(item.shown, item.hidden)) return false;
            plain::RewriteList(item.list, item.entry, true);
        }
        return true;
    }
    bool ShowAll() {
        for (const Item& item : mItems) {
            // The entry goes first, as the record drops it before the rename.
            plain::RewriteList(item.list, item.entry, false);
            if (!plain::RenameNoReplace(item.hidden, item.shown)) return false;
        }
        return true;
    }
    // The renames alone, there and back: what the lists add to them.
    void RenamesOnly() {
        for (const Item& item : mItems) plain::RenameNoReplace(item.shown, item.hidden);
        for (const Item& item : mItems) plain::RenameNoReplace(item.hidden, item.shown);
    }

private:
    struct Item {
        QByteArray shown;
        QByteArray hidden;
        QByteArray entry;  // the hidden name, as its list holds it
        QByteArray list;
    };
    std::vector<Item> mItems;
};

// The console report, followed by each measured figure beside its anchor for
// every layout that ran both: per item, the median wall time over the runs
// with their spread (lowest to highest), the median CPU time, and the ratio of
// the medians; and the event loop's longest gap, where it was watched. Wall time is what the user waits for (mostly the disk's syncs),
// CPU time what the program adds to them.
class AnchoredReporter : public benchmark::ConsoleReporter {
public:
    // Pairs of benchmark names: the measured one and its anchor.
    explicit AnchoredReporter(std::vector<std::pair<std::string, std::string>> pairs) : mPairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            Figures& figures = mFigures[{run.run_name.function_name, run.run_name.args}];
            // Per what the run counts as its items: the items of its layout
            // unless it names another number.
            const auto counted = run.counters.find("items");
            figures.items = counted != run.counters.end() ? double(counted->second) : ItemsOf(run.run_name.args);
            figures.real.push_back(run.GetAdjustedRealTime() * Microseconds(run.time_unit));
            figures.cpu.push_back(run.GetAdjustedCPUTime() * Microseconds(run.time_unit));
            if (const auto gap = run.counters.find("longest_gap_ms"); gap != run.counters.end()) {
                figures.longestGapMs = std::max(figures.longestGapMs, double(gap->second));
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nPer item (median over the runs, wall spread in brackets):\n");
        for (const auto& [measured, anchor] : mPairs) {
            for (const auto& [key, figures] : mFigures) {
                if (key.first != measured) continue;
                const auto other = mFigures.find({anchor, key.second});
                if (other == mFigures.end()) continue;
                const Figures& a = other->second;
                std::printf("%s/%s: %s beside %s; ratio %.2fx wall, %.2fx CPU (%zu and %zu runs)\n", measured.c_str(),
                            key.second.c_str(), Describe(figures).c_str(), Describe(a).c_str(),
                            Median(figures.real) / Median(a.real), Median(figures.cpu) / Median(a.cpu),
                            figures.real.size(), a.real.size());
            }
        }
    }

private:
    struct Figures {
        double items = 1;
        std::vector<double> real;  // microseconds per iteration, one a run
        std::vector<double> cpu;
        double longestGapMs = -1;  // the event loop's, where the benchmark watched it
    };

    static double Microseconds(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-3;
        case benchmark::kMicrosecond: return 1;
        case benchmark::kMillisecond: return 1e3;
        case benchmark::kSecond: return 1e6;
        }
        return 1;
    }
    // The first argument of "1000/10": the number of items.
    static double ItemsOf(const std::string& args) {
        const double items = std::atof(args.c_str());
        return items > 0 ? items : 1;
    }
    static double Median(std::vector<double> values) {
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        const std::size_t half = values.size() / 2;
        return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
    }
    static std::string Describe(const Figures& f) {
        const auto [low, high] = std::minmax_element(f.real.begin(), f.real.end());
        char text[200];
        const int n = std::snprintf(text, sizeof text, "%.0f us wall [%.0f-%.0f], %.0f us CPU", Median(f.real) / f.items,
                                    *low / f.items, *high / f.items, Median(f.cpu) / f.items);
        if (f.longestGapMs >= 0 && n > 0 && std::size_t(n) < sizeof text) {
            std::snprintf(text + n, sizeof text - std::size_t(n), ", event loop's longest gap %.0f ms", f.longestGapMs);
        }
        return text;
    }

    std::vector<std::pair<std::string, std::string>> mPairs;
    std::map<std::pair<std::string, std::string>, Figures> mFigures;
};

}  // namespace bench
