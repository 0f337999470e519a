// What the user pays for a folder's info, beside `du -s` on the same tree in
// the same run: the folder-size walker alone (one walk, with its default
// number of workers and with one), and the main window's whole info
// computation of the folder (dates, counts with and without invisible items,
// size), started as the Update Item Info command starts it and timed until
// the item's info is processed.
//
// CPU is the whole process's (getrusage RUSAGE_SELF: every thread, the
// walker's workers and the event loop included); `du -s` runs as a child and
// its CPU comes from wait4. The tree holds about 200,000 entries, some of them
// invisible (dot names, ".hidden" lists, an invisible folder with visible
// content); it is made once and kept for later runs (in
// $VEILNEST_BENCH_TREE, or a folder of the system's temporary folder). One
// unmeasured round first brings it into the page cache; then the kinds take
// turns, run after run, so a change of the machine's load touches them alike.
// Medians are printed with their range, and the machine's load average.
//
//   DirectorySizeBench [--runs N]
#include "MainWindowBench.h"

#include "framework/core/Testing.h"
#include "framework/ui/DisclosureTriangle.h"
#include "platform/DirectorySize.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// 40 top folders of 25 subfolders, each subfolder with 199 files and a
// ".hidden" list; 10 files at the top. Every fifth subfolder has a dot name,
// one top folder is in the top's ".hidden" list, so the visible counts differ
// from the counts of everything, as they do in a home folder.
constexpr int kTop = 40;
constexpr int kSub = 25;
constexpr int kFiles = 199;
constexpr int kTopFiles = 10;
constexpr const char* kLayout = "v2";

long long MonotonicNs() {
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

double CpuMs(const rusage& r) {
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

double SelfCpuMs() {
    rusage r {};
    ::getrusage(RUSAGE_SELF, &r);
    return CpuMs(r);
}

void WriteFile(const std::string& path, std::size_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    static const std::string data(4096, 'x');
    if (bytes > 0 && ::write(fd, data.data(), std::min(bytes, data.size())) < 0) std::exit(1);
    ::close(fd);
}

void MakeDir(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// The tree, made under a temporary name and renamed into place when whole, so
// an interrupted making is never taken for the tree.
QString Tree() {
    QString path = qEnvironmentVariable("VEILNEST_BENCH_TREE");
    if (path.isEmpty()) path = QDir::tempPath() + QStringLiteral("/veilnest-bench-info-%1").arg(QLatin1String(kLayout));
    if (QFileInfo(path).isDir()) return path;
    const std::string partial = QFile::encodeName(path).toStdString() + ".partial";
    QDir(QFile::decodeName(partial.c_str())).removeRecursively();
    std::printf("making the tree in %s (once)...\n", qPrintable(path));
    std::fflush(stdout);
    MakeDir(partial);
    for (int f = 0; f < kTopFiles; ++f) WriteFile(partial + "/file" + std::to_string(f), 100 * f);
    WriteFile(partial + "/.hidden", 0);
    {
        QFile list(QFile::decodeName((partial + "/.hidden").c_str()));
        if (!list.open(QIODevice::WriteOnly) || list.write("t39\n") < 0) std::exit(1);
    }
    for (int t = 0; t < kTop; ++t) {
        const std::string top = partial + "/t" + std::to_string(t);
        MakeDir(top);
        for (int s = 0; s < kSub; ++s) {
            const std::string sub = top + (s % 5 == 0 ? "/.s" : "/s") + std::to_string(s);
            MakeDir(sub);
            for (int f = 0; f < kFiles; ++f) WriteFile(sub + "/f" + std::to_string(f), f % 8 == 0 ? 37 * f : 0);
            QFile list(QFile::decodeName((sub + "/.hidden").c_str()));
            if (!list.open(QIODevice::WriteOnly) || list.write("f1\nf2\nf3\n") < 0) std::exit(1);
        }
    }
    if (::rename(partial.c_str(), QFile::encodeName(path).constData()) != 0) {
        std::perror("rename");
        std::exit(1);
    }
    return path;
}

struct Sample {
    double cpuMs = 0;
    double wallMs = 0;
};

Sample Du(const QString& tree) {
    const QByteArray path = QFile::encodeName(tree);
    const long long start = MonotonicNs();
    const pid_t pid = ::fork();
    if (pid < 0) std::exit(1);
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDOUT_FILENO);
        ::execlp("du", "du", "-s", path.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "du -s failed\n");
        std::exit(1);
    }
    return Sample{CpuMs(usage), double(MonotonicNs() - start) / 1e6};
}

Sample Walker(const QString& tree, int workers, plat::DirectorySizeResult* result) {
    const double cpu = SelfCpuMs();
    const long long start = MonotonicNs();
    plat::DirectorySize walker;
    plat::DirectorySize::Options options;
    options.workers = workers;
    walker.Start(tree, options);
    walker.Wait();
    *result = walker.Result();
    return Sample{SelfCpuMs() - cpu, double(MonotonicNs() - start) / 1e6};
}

// The main window's computation of its selected item, as Update Item Info
// starts it, until the item is marked processed and the thread has ended.
Sample InfoComputation(bench::OpenMainWindow& open) {
    const MainWindow::VeilnestPtr item = open.app().sf.front();
    QTimer wake;
    wake.start(1);
    const double cpu = SelfCpuMs();
    const long long start = MonotonicNs();
    open.window->_MenuFileUpdateInfo_Action();
    while (!(item->InfoProcessed() && fw::testing::RunningThreadCount() == 0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (MonotonicNs() - start > 600'000'000'000LL) {
            std::fprintf(stderr, "the info computation did not end\n");
            std::exit(1);
        }
    }
    return Sample{SelfCpuMs() - cpu, double(MonotonicNs() - start) / 1e6};
}

struct Series {
    const char* name;
    std::vector<Sample> samples;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::vector<double> Field(const Series& s, double Sample::*field) {
    std::vector<double> v;
    for (const Sample& sample : s.samples) v.push_back(sample.*field);
    return v;
}

QString LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QStringLiteral("?");
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[i + 1]));

    const QString tree = Tree();
    testsupport::TemporaryHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    fw::MenuBar::SetCurrent(MainMenu::Instance());
    {
        bench::OpenMainWindow open(QStringList{tree});
        auto& triangle = dynamic_cast<fw::DisclosureTriangle&>(*open.window->ControlByName(QStringLiteral("InfoTriangle")));
        if (!triangle.Value()) triangle.SetValue(true);

        const QString loadBefore = LoadAverage();
        plat::DirectorySizeResult walked;
        Series du{"du -s (child process)", {}};
        Series walker{"walker, one walk", {}};
        Series walkerOne{"walker, one walk, 1 worker", {}};
        Series info{"info computation, whole", {}};
        // Unmeasured: the tree comes into the page cache, the window settles.
        Du(tree);
        Walker(tree, 0, &walked);
        InfoComputation(open);
        for (int run = 0; run < runs; ++run) {
            du.samples.push_back(Du(tree));
            walker.samples.push_back(Walker(tree, 0, &walked));
            walkerOne.samples.push_back(Walker(tree, 1, &walked));
            info.samples.push_back(InfoComputation(open));
        }
        const QString loadAfter = LoadAverage();

        const MainWindow::VeilnestPtr item = open.app().sf.front();
        std::printf("tree %s: %lld folders, %lld files, %.1f MiB allocated; warm cache\n", qPrintable(tree),
                    static_cast<long long>(walked.folderCount), static_cast<long long>(walked.filesCount),
                    double(walked.physicalSize) / 1048576.0);
        std::printf("info shown: folders %s / with invisible %s; files %s / with invisible %s\n",
                    qPrintable(item->FoldersText), qPrintable(item->FoldersLongText), qPrintable(item->FilesText),
                    qPrintable(item->FilesLongText));
        std::printf("load average before: %s\n              after:  %s\n", qPrintable(loadBefore), qPrintable(loadAfter));
        std::printf("median of %d runs [min - max]; CPU of the whole process, all threads\n", runs);
        const double duCpu = Median(Field(du, &Sample::cpuMs));
        for (const Series* s : {&du, &walker, &walkerOne, &info}) {
            const std::vector<double> cpu = Field(*s, &Sample::cpuMs);
            const std::vector<double> wall = Field(*s, &Sample::wallMs);
            std::printf("  %-28s CPU %7.1f ms [%7.1f - %7.1f]  %.2fx du   wall %7.1f ms [%7.1f - %7.1f]\n", s->name,
                        Median(cpu), *std::min_element(cpu.begin(), cpu.end()), *std::max_element(cpu.begin(), cpu.end()),
                        Median(cpu) / duCpu, Median(wall), *std::min_element(wall.begin(), wall.end()),
                        *std::max_element(wall.begin(), wall.end()));
        }
        std::vector<double> ratios;
        for (int run = 0; run < runs; ++run) ratios.push_back(info.samples[run].cpuMs / du.samples[run].cpuMs);
        std::printf("info computation CPU / du -s CPU, run by run: median %.2f [%.2f - %.2f]\n", Median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
        std::printf("per entry: info computation %.2f us CPU, du -s %.2f us CPU\n",
                    Median(Field(info, &Sample::cpuMs)) * 1e3 / double(walked.folderCount + walked.filesCount),
                    duCpu * 1e3 / double(walked.folderCount + walked.filesCount));
    }
    fw::MenuBar::SetCurrent(nullptr);
    return 0;
}
