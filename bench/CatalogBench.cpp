// The catalog's load and save as the user pays for them, beside plain I/O of
// the same bytes in the same run, for lists of 1,000 and 10,000 items.
//
// The items are real files and folders in a private temporary HOME (a quarter
// of them hidden), each listed with the icons the program made for it, and
// the catalog is the one the program wrote for them.
//
// - Load: as a launch does it, once in a fresh process. This program starts
//   itself in child mode, which loads the catalog and reports the time of the
//   load and the process's peak resident size; the anchor is a child of the
//   same program that reads the same file whole.
// - Save: on a cooperative thread at the save thread's priority, as the
//   window saves after an addition or a removal, with the items that exist on
//   disk. Once for the list as it was made in this run (its pictures encoded
//   already), once for the list as a launch read it. The anchor writes the
//   same bytes to a file beside the catalog, fsyncs and renames it over another.
//
// Runs of each kind take turns, so a change of the machine's load touches all
// alike; medians are reported with the spread and the ratio to the anchor.
//
//   CatalogBench [--items 1000,10000] [--runs N]
#include "framework/core/FolderItem.h"
#include "framework/core/Thread.h"
#include "model/AppState.h"
#include "model/FoldersCatalog.h"
#include "model/Veilnest.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kLoadChild = "--load-child";
constexpr const char* kReadChild = "--read-child";
constexpr int kItemsPerFolder = 100;

long long monotonicNs() {
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The process's own peak resident size in KiB (file pages it touched count too).
long peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(file.readAll().trimmed());
}

QString catalogPath() {
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Dranul/Veilnest/Application Settings");
}

// --- Children: one load, or one plain read, in a fresh process ---------------------

void report(long long ns, long baseKiB, qint64 amount) {
    std::printf("%lld %ld %ld %lld\n", ns, baseKiB, peakResidentKiB(), static_cast<long long>(amount));
}

int loadChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AppState state;
    const long base = peakResidentKiB();
    const long long start = monotonicNs();
    const bool loaded = !FoldersManagement::GetFoldersInfo();
    const long long ns = monotonicNs() - start;
    if (!loaded) return 3;
    report(ns, base, qint64(state.sf.size()));
    std::fflush(stdout);
    ::_exit(0);  // what the items hold goes with the process, as at a quit
}

int readChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const long base = peakResidentKiB();
    const long long start = monotonicNs();
    const QByteArray path = QFile::encodeName(catalogPath());
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return 3;
    std::string bytes(size_t(st.st_size), '\0');
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return 3;
        done += size_t(n);
    }
    ::close(fd);
    const long long ns = monotonicNs() - start;
    report(ns, base, qint64(bytes.size()));
    std::fflush(stdout);
    ::_exit(0);
}

// --- Parent --------------------------------------------------------------------------

// Files of a few kinds and folders, a hundred to a folder, each listed with
// the icons the program makes; every fourth is hidden.
void makeItems(int count) {
    const char* endings[] = {".txt", ".png", ".pdf", ".odt", ""};
    std::vector<QString> paths;
    for (int i = 0; i < count; ++i) {
        const QString folder =
            testsupport::HomePath() + QStringLiteral("/Items/Group %1").arg(i / kItemsPerFolder, 3, 10, QLatin1Char('0'));
        if (i % kItemsPerFolder == 0 && !QDir().mkpath(folder)) std::abort();
        QString path = folder + QStringLiteral("/Item %1").arg(i, 5, 10, QLatin1Char('0'));
        if (i % 6 == 5) {
            if (!QDir().mkdir(path)) std::abort();
        } else {
            path += QLatin1String(endings[i % 5]);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write("veilnest\n") != 9) std::abort();
        }
        paths.push_back(path);
    }
    AppState& state = AppState::Instance();
    for (const QString& path : paths) {
        auto item = std::make_shared<Veilnest>(fw::FolderItem::FromPath(path));
        if (state.sf.size() % 4 == 3 && item->Hide() != Veilnest::kDone) std::abort();
        state.sf.push_back(std::move(item));
    }
}

struct Sample {
    double ms = 0;
    long baseKiB = 0;
    long peakKiB = 0;
};

// One child of this program in the environment of the current HOME.
Sample runChild(const QString& self, const char* flag, qint64 expected) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QString::fromLatin1(flag)});
    long long ns = 0;
    long long amount = 0;
    Sample s;
    const QByteArray printed = child.waitForFinished(600000) ? child.readAllStandardOutput() : QByteArray();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
        std::sscanf(printed.constData(), "%lld %ld %ld %lld", &ns, &s.baseKiB, &s.peakKiB, &amount) != 4 ||
        amount != expected) {
        std::fprintf(stderr, "%s did not do its work (%s)\n", flag, printed.constData());
        std::exit(1);
    }
    s.ms = double(ns) / 1e6;
    return s;
}

long long cpuNs() {
    timespec ts {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The wall time of one save; `cpuMs`, when given, receives the CPU time it took.
double timedSave(double* cpuMs = nullptr) {
    bool saved = false;
    auto thread = std::make_shared<fw::Thread>([&saved] { saved = FoldersManagement::SetFoldersInfo(); });
    thread->SetPriority(1);  // the save thread's
    const long long start = monotonicNs();
    const long long cpuStart = cpuNs();
    thread->Start();
    if (!thread->WaitUntilNotRunning() || !saved) std::abort();
    if (cpuMs) *cpuMs = double(cpuNs() - cpuStart) / 1e6;
    return double(monotonicNs() - start) / 1e6;
}

// What a save must at least do: the same bytes written beside the target,
// flushed to disk and renamed over it. They are written 128 KiB at a time, as
// a program writes a file through a buffer: here one write of the whole file
// now and then spends most of a second in the kernel, which would make the
// anchor say more about the machine than about the save.
double timedPlainWrite(const QByteArray& bytes, double* cpuMs = nullptr) {
    const QByteArray target = QFile::encodeName(catalogPath() + QStringLiteral(".plain"));
    const QByteArray temporary = target + ".tmp";
    const long long start = monotonicNs();
    const long long cpuStart = cpuNs();
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    constexpr qsizetype kChunk = 128 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += kChunk) {
        const qsizetype n = std::min(kChunk, bytes.size() - at);
        if (::write(fd, bytes.constData() + at, size_t(n)) != n) std::abort();
    }
    if (::fsync(fd) != 0) std::abort();
    ::close(fd);
    if (::rename(temporary.constData(), target.constData()) != 0) std::abort();
    if (cpuMs) *cpuMs = double(cpuNs() - cpuStart) / 1e6;
    return double(monotonicNs() - start) / 1e6;
}

QByteArray catalogBytes() {
    QFile file(catalogPath());
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    return file.readAll();
}

double median(std::vector<double> values) {
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

struct Series {
    const char* name;
    std::vector<double> ms;
    std::vector<double> peakMiB;  // above the process's own start, for the loads
    std::vector<double> cpuMs;    // for the saves
};

void print(const Series& s, const Series& anchor, int items) {
    const double ms = median(s.ms);
    const auto [low, high] = std::minmax_element(s.ms.begin(), s.ms.end());
    std::printf("  %-34s %9.2f ms (%.2f .. %.2f)  %6.2fx anchor  %7.2f us/item", s.name, ms, *low, *high,
                &s == &anchor ? 1.0 : ms / median(anchor.ms), ms * 1000.0 / items);
    if (!s.peakMiB.empty()) {
        const double mib = median(s.peakMiB);
        std::printf("  peak +%6.1f MiB (%.2f KiB/item)", mib, mib * 1024.0 / items);
    }
    if (!s.cpuMs.empty()) std::printf("  CPU %.2f ms", median(s.cpuMs));
    std::printf("\n");
}

void benchmarkList(const QString& self, int items, int runs) {
    // Never the real catalog: each list gets folders of its own.
    const testsupport::TemporaryHome home;
    Series saveMade{"save, list made in this run", {}, {}, {}};
    Series saveLoaded{"save, list as a launch read it", {}, {}, {}};
    Series plainWrite{"anchor: write + fsync + rename", {}, {}, {}};
    QByteArray bytes;
    {
        AppState state;
        const long long start = monotonicNs();
        makeItems(items);
        std::printf("%d items made in %.1f s; ", items, double(monotonicNs() - start) / 1e9);
        // Every picture is encoded once, at the first save that meets it.
        const long long firstStart = monotonicNs();
        if (!FoldersManagement::SetFoldersInfo()) std::abort();
        const double first = double(monotonicNs() - firstStart) / 1e6;
        bytes = catalogBytes();
        std::printf("the first save (every picture encoded) took %.1f ms; the catalog holds %.1f MiB\n", first,
                    double(bytes.size()) / (1024.0 * 1024.0));
        timedPlainWrite(bytes);
        for (int run = 0; run < runs; ++run) {
            plainWrite.ms.push_back(timedPlainWrite(bytes, &plainWrite.cpuMs.emplace_back()));
            saveMade.ms.push_back(timedSave(&saveMade.cpuMs.emplace_back()));
        }
    }
    {
        AppState state;
        FoldersManagement::GetFoldersInfo();
        if (state.sf.size() != size_t(items)) std::abort();
        for (int run = 0; run < runs; ++run) {
            plainWrite.ms.push_back(timedPlainWrite(bytes, &plainWrite.cpuMs.emplace_back()));
            saveLoaded.ms.push_back(timedSave(&saveLoaded.cpuMs.emplace_back()));
        }
        if (catalogBytes() != bytes) std::printf("  (the list as read was saved to other bytes)\n");
    }

    Series load{"load, in a fresh process", {}, {}, {}};
    Series plainRead{"anchor: read the file whole", {}, {}, {}};
    runChild(self, kLoadChild, items);  // the program's files come into the page cache
    for (int run = 0; run < runs; ++run) {
        const Sample read = runChild(self, kReadChild, bytes.size());
        plainRead.ms.push_back(read.ms);
        plainRead.peakMiB.push_back(double(read.peakKiB - read.baseKiB) / 1024.0);
        const Sample loaded = runChild(self, kLoadChild, items);
        load.ms.push_back(loaded.ms);
        load.peakMiB.push_back(double(loaded.peakKiB - loaded.baseKiB) / 1024.0);
    }

    std::printf("%d items, %.1f MiB catalog, median of %d runs (min .. max):\n", items,
                double(bytes.size()) / (1024.0 * 1024.0), runs);
    print(plainWrite, plainWrite, items);
    print(saveMade, plainWrite, items);
    print(saveLoaded, plainWrite, items);
    print(plainRead, plainRead, items);
    print(load, plainRead, items);
}

int runParent(int argc, char** argv) {
    int runs = 7;
    std::vector<int> counts = {1000, 10000};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--items") == 0 && i + 1 < argc) {
            counts.clear();
            for (const QByteArray& n : QByteArray(argv[++i]).split(',')) counts.push_back(std::max(1, n.toInt()));
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    // The icons are made as the program makes them: from the icon theme.
    QGuiApplication app(qtArgc, argv);
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    std::printf("load average at the start: %s\n", qPrintable(loadAverage()));
    for (const int count : counts) benchmarkList(self, count, runs);
    std::printf("load average at the end: %s\n", qPrintable(loadAverage()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kLoadChild) == 0) return loadChild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], kReadChild) == 0) return readChild(argc, argv);
    return runParent(argc, argv);
}
