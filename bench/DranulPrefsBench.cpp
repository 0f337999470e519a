// The catalog's key/value store against plain file I/O of the same bytes.
// A catalog of 10,000 items is 220,000 records: each item has 22 keys of the
// kinds the catalog uses. Target: a write and read of the store within 10x of
// one plain write and read of a file of the same size.
#include "framework/core/FolderItem.h"
#include "model/DranulPrefs.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kItems = 10000;

struct Scratch {
    QTemporaryDir dir;
    QString storePath() const { return dir.filePath(QStringLiteral("Application Settings")); }
    QString plainPath() const { return dir.filePath(QStringLiteral("plain")); }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

// The keys and values of one catalog, made once: building them is the
// caller's work, not the store's. The catalog makes each key just before it
// hands it over, so the key is in the cache; these are laid out in the order
// the store is given them, so the benchmark doesn't time cache misses on its
// own table instead of the store.
struct Catalog {
    std::vector<QString> texts;
    std::vector<QByteArray> bytes;
    std::vector<QString> boolKeys, dateKeys, doubleKeys, intKeys, textKeys, byteKeys;
};

const Catalog& catalog() {
    static const Catalog c = [] {
        Catalog c;
        const QStringList textNames = {"Path", "Title", "Kind", "InfoText", "Volume", "Where"};
        const QStringList byteNames = {"Alias", "Icon"};
        const QStringList boolNames = {"Visible", "Directory", "Locked", "Package", "Alias2", "Notice", "Missing", "Shown"};
        const QStringList dateNames = {"CreationDate", "ModificationDate"};
        const QStringList intNames = {"Items", "Folders", "Files"};
        const auto keys = [](std::vector<QString>& into, const QStringList& names) {
            for (int n = 1; n <= kItems; ++n) {
                for (const QString& k : names) into.push_back(QStringLiteral("KeyFolder") + k + QString::number(n));
            }
        };
        keys(c.textKeys, textNames);
        for (int n = 1; n <= kItems; ++n) {
            const QString i = QString::number(n);
            c.texts.push_back(QStringLiteral("/home/someone/Documents/Projects/folder number ") + i);
            c.texts.push_back(QStringLiteral("folder number ") + i);
            c.texts.push_back(QStringLiteral("Folder"));
            c.texts.push_back(QStringLiteral("12 items, 3.4 MB on disk"));
            c.texts.push_back(QStringLiteral("Home"));
            c.texts.push_back(QStringLiteral("/home/someone/Documents/Projects"));
        }
        keys(c.byteKeys, byteNames);
        for (int n = 1; n <= kItems; ++n) {
            c.bytes.push_back(QByteArray(120, char(n)));
            c.bytes.push_back(QByteArray(64, 'p'));
        }
        keys(c.boolKeys, boolNames);
        keys(c.dateKeys, dateNames);
        keys(c.doubleKeys, {"Size"});
        keys(c.intKeys, intNames);
        return c;
    }();
    return c;
}

qint64 recordCount() {
    const Catalog& c = catalog();
    return qint64(c.textKeys.size() + c.byteKeys.size() + c.boolKeys.size() + c.dateKeys.size() +
                  c.doubleKeys.size() + c.intKeys.size());
}

void fill(DranulPrefs& prefs) {
    const Catalog& c = catalog();
    for (size_t k = 0; k < c.textKeys.size(); ++k) prefs.setValue(c.textKeys[k], c.texts[k]);
    for (size_t k = 0; k < c.byteKeys.size(); ++k) prefs.setValue(c.byteKeys[k], c.bytes[k]);
    for (size_t k = 0; k < c.boolKeys.size(); ++k) prefs.setValue(c.boolKeys[k], (k & 1) != 0);
    for (size_t k = 0; k < c.dateKeys.size(); ++k) prefs.setValue(c.dateKeys[k], fw::Date(3786825600.0 + double(k)));
    for (size_t k = 0; k < c.doubleKeys.size(); ++k) prefs.setValue(c.doubleKeys[k], 1024.0 * double(k));
    for (size_t k = 0; k < c.intKeys.size(); ++k) prefs.setValue(c.intKeys[k], qint32(k));
}

qint64 readBack(const DranulPrefs& prefs) {
    const Catalog& c = catalog();
    qint64 sum = 0;
    for (const QString& key : c.textKeys) sum += prefs.getStrValue(key).size();
    for (const QString& key : c.byteKeys) sum += prefs.getStrValue(key).size();
    for (const QString& key : c.boolKeys) sum += prefs.getBoolValue(key);
    for (const QString& key : c.dateKeys) sum += qint64(prefs.getDateValue(key).TotalSeconds());
    for (const QString& key : c.doubleKeys) sum += qint64(prefs.getDblValue(key));
    for (const QString& key : c.intKeys) sum += prefs.getIntValue(key);
    return sum;
}

// Save and load as the catalog does them: every value set and written, then
// the file read and every value got.
void saveAndLoad(const fw::FolderItem& file) {
    {
        DranulPrefs prefs(file, QStringLiteral("520"));
        prefs.removeAllValues();
        fill(prefs);
        prefs.writeToFile();
    }
    DranulPrefs prefs(file, QStringLiteral("520"));
    benchmark::DoNotOptimize(readBack(prefs));
}

// Each benchmark does one untimed round first: a process touching memory for
// the first time waits for the system to hand it pages, which would be timed
// as part of whichever benchmark happens to run first.
void BM_StoreWriteAndRead(benchmark::State& state) {
    const fw::FolderItem file(scratch().storePath());
    catalog();
    saveAndLoad(file);
    for (auto _ : state) saveAndLoad(file);
    state.counters["records"] = double(recordCount());
    state.counters["file_bytes"] = double(file.Length());
}
BENCHMARK(BM_StoreWriteAndRead)->Unit(benchmark::kMillisecond);

// The file part alone: a store already filled writes its file, and a new
// store reads it back; no value is set or got by key.
void BM_StoreFileWriteAndRead(benchmark::State& state) {
    const fw::FolderItem file(scratch().storePath());
    DranulPrefs filled(file, QStringLiteral("520"));
    filled.removeAllValues();
    fill(filled);
    const auto round = [&] {
        filled.writeToFile();
        DranulPrefs prefs(file, QStringLiteral("520"));
        benchmark::DoNotOptimize(prefs.isEmpty());
    };
    round();
    for (auto _ : state) round();
    state.counters["records"] = double(recordCount());
}
BENCHMARK(BM_StoreFileWriteAndRead)->Unit(benchmark::kMillisecond);

void BM_PlainWriteAndRead(benchmark::State& state) {
    QFile::remove(scratch().plainPath());
    // The same number of bytes as the store's file, written once and read once.
    const qint64 size = fw::FolderItem(scratch().storePath()).Length();
    if (size <= 0) {
        state.SkipWithError("run BM_StoreWriteAndRead first");
        return;
    }
    const QByteArray bytes(size, 'x');
    const auto round = [&] {
        {
            QFile out(scratch().plainPath());
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != size) return false;
        }
        QFile in(scratch().plainPath());
        if (!in.open(QIODevice::ReadOnly)) return false;
        benchmark::DoNotOptimize(in.readAll());
        return true;
    };
    if (!round()) {
        state.SkipWithError("plain write or read failed");
        return;
    }
    for (auto _ : state) {
        if (!round()) {
            state.SkipWithError("plain write or read failed");
            return;
        }
    }
    state.counters["file_bytes"] = double(size);
}
BENCHMARK(BM_PlainWriteAndRead)->Unit(benchmark::kMillisecond);

// Prints the two results side by side at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            mMilliseconds[run.benchmark_name()] = run.real_accumulated_time * 1e3 / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto plain = mMilliseconds.find("BM_PlainWriteAndRead");
        if (plain == mMilliseconds.end() || plain->second <= 0) return;
        for (const char* name : {"BM_StoreWriteAndRead", "BM_StoreFileWriteAndRead"}) {
            const auto store = mMilliseconds.find(name);
            if (store == mMilliseconds.end()) continue;
            std::printf("%s: %.1f ms, plain I/O: %.2f ms, ratio %.1fx (target: within 10x)\n", name,
                        store->second, plain->second, store->second / plain->second);
        }
    }

private:
    std::map<std::string, double> mMilliseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
