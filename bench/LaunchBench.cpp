// Launch to the first drawing of the main window, on a real X server, with 0,
// 1,000 and 10,000 items, beside a plain Qt list window (LaunchBenchListWindow:
// a menu bar, a QListWidget of the same items with their theme icons and a
// text pane) measured in the same run.
//
// The benchmark starts a desktop of its own: Xvfb, a private session bus and
// the openbox window manager. Every launch is a fresh process, timed from just
// before it is started to the moment its main window's first frame is on the
// X server (both programs watch for it the same way, bench/launch/Report.h).
// Its peak resident size is the kernel's (wait4), its CPU time too. This
// program starts itself in child mode to run the real start-up (the program's
// own _Main); the child ends the process once the main window has been drawn.
// Launches of every kind take turns, so a change of the machine's load
// touches them alike; medians and the spread are reported, with the ratios
// and each program's cost per item.
//
// Each list lives in a private temporary HOME with its own XDG folders; the
// items are real files and folders there, and their catalog is the one the
// program writes, with the pictures it makes for each item. The catalogs are
// written by a process of their own, so this one stays small: a child's peak,
// as the kernel counts it, is never below its parent's.
//
//   LaunchBench [--runs N] [--items 0,1000,10000] [--keep] [--shots FOLDER]
//
// Last, the catalog's share of it: its load alone, timed in a process that
// does nothing else (the catalog and the key/value store are one part of the
// launch, the window another).
//
// --keep leaves the temporary folder in place and names it, so a launch can be
// run again by hand (under a profiler, say): the environment of a child is
// its HOME's, with DISPLAY set, and its first argument --launch-child.
// --shots keeps a picture of each program's window, drawn at the unmeasured
// first launch of each kind, in that folder.
#include "launch/Report.h"

#include "app/App.h"
#include "app/AppStartup.h"
#include "framework/ui/Window.h"
#include "mainwindow/MainWindow.h"
#include "model/AppState.h"
#include "model/FoldersCatalog.h"
#include "model/Veilnest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kChildFlag = "--launch-child";
constexpr const char* kWriteFlag = "--write-catalog";
constexpr const char* kLoadFlag = "--load-catalog";
constexpr int kLaunchTimeoutMs = 120000;

// --- Child: the program up to its first drawing ---------------------------------

void watchFirstPaint() {
    QCoreApplication::instance()->installEventFilter(new launchbench::FirstPaintWatch([](const QWidget* top) {
        const App* app = StartedApp();
        return app != nullptr && app->MainWin() && top == app->MainWin()->Widget();
    }));
}

int runChild(int argc, char** argv) {
    qAddPreRoutine(watchFirstPaint);
    // The program sees its own arguments only.
    std::vector<char*> args = {argv[0]};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    int count = int(args.size()) - 1;
    _Main(count, args.data());
    std::fprintf(stderr, "the program ended before its main window was drawn\n");
    return 2;
}

// --- Child: a catalog of N real items in $HOME ----------------------------------

// Files of a few kinds and folders, each with the pictures the program makes.
int writeCatalog(int argc, char** argv, int items) {
    QApplication app(argc, argv);
    AppState state;
    const QString folder = QDir::homePath() + QStringLiteral("/Items");
    const char* endings[] = {".txt", ".png", ".pdf", ".odt", ""};
    for (int i = 0; i < items; ++i) {
        const QString path = folder + QStringLiteral("/Item %1").arg(i, 5, 10, QLatin1Char('0'));
        if (i % 6 == 5) {
            if (!QDir().mkdir(path)) return 1;
        } else {
            QFile file(path + QLatin1String(endings[i % 5]));
            if (!file.open(QIODevice::WriteOnly) || file.write("veilnest\n") != 9) return 1;
        }
    }
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        state.sf.push_back(std::make_shared<Veilnest>(fw::FolderItem::FromPath(entry.absoluteFilePath())));
    }
    return FoldersManagement::SetFoldersInfo() ? 0 : 1;
}

// --- Child: the catalog's load alone ---------------------------------------------

// The resident size now, in KiB.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Loads the catalog of $HOME as the launch does, and prints how long that
// took and how far it raised the peak resident size: the share of the launch
// that is the catalog's.
int loadCatalog(int argc, char** argv) {
    QApplication app(argc, argv);
    AppState state;
    const long before = residentKiB();
    const long long start = launchbench::MonotonicNs();
    FoldersManagement::GetFoldersInfo();
    const long long end = launchbench::MonotonicNs();
    std::printf("%lld %ld %zu\n", end - start, launchbench::PeakResidentKiB() - before, state.sf.size());
    return 0;
}

// --- Parent: processes ------------------------------------------------------------

std::vector<std::string> baseEnvironment() {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        bool ours = false;
        for (const char* name : {"HOME=", "XDG_", "TMPDIR=", "QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY=",
                                 "SESSION_MANAGER=", "DBUS_SESSION_BUS_ADDRESS=", "XAUTHORITY="}) {
            if (var.rfind(name, 0) == 0) ours = true;
        }
        if (!ours) vars.push_back(var);
    }
    return vars;
}

struct Spawned {
    pid_t pid = 0;
    int out = -1;  // the read end of its standard output, or -1
};

// Starts a program with this environment; its standard output comes to us
// when `readOutput`, else it and the standard error go nowhere.
Spawned spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool readOutput) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int out[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (readOutput) {
        if (::pipe2(out, O_CLOEXEC) != 0) std::abort();
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Spawned s;
    if (::posix_spawnp(&s.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
        std::fprintf(stderr, "could not start %s\n", args[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (readOutput) {
        ::close(out[1]);
        s.out = out[0];
    }
    return s;
}

std::string readLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    return text;
}

bool ranWell(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Xvfb, a private session bus and openbox, ended with the object.
class Desktop {
public:
    explicit Desktop(const QString& folder) {
        const std::vector<std::string> base = baseEnvironment();
        mXServer = spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, base, true);
        const std::string number = readLine(mXServer.out);
        ::close(mXServer.out);
        if (number.empty()) fail("Xvfb did not start");
        display = "DISPLAY=:" + number;

        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) fail("can't write the bus's configuration");
        // No service files: nothing is ever started on this bus.
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                                  "</policy></busconfig>\n")
                       .arg(folder)
                       .toUtf8());
        file.close();
        mBus = spawn({"dbus-daemon", "--config-file=" + config.toStdString(), "--print-address", "--nofork"}, base,
                     true);
        const std::string address = readLine(mBus.out);
        ::close(mBus.out);
        if (address.empty()) fail("dbus-daemon did not start");
        bus = "DBUS_SESSION_BUS_ADDRESS=" + address;

        std::vector<std::string> env = base;
        env.push_back(display);
        env.push_back(bus);
        mWindowManager = spawn({"openbox", "--sm-disable"}, env, false);
        // The window manager is ready once it has claimed the screen.
        for (int tries = 0;; ++tries) {
            const Spawned probe = spawn({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, env, true);
            const std::string said = readAll(probe.out);
            ::close(probe.out);
            ranWell(probe.pid);
            if (said.find("window id") != std::string::npos) break;
            if (tries > 300) fail("openbox did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~Desktop() {
        for (const Spawned* s : {&mWindowManager, &mBus, &mXServer}) {
            if (s->pid > 0) {
                ::kill(s->pid, SIGTERM);
                ::waitpid(s->pid, nullptr, 0);
            }
        }
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    std::string display;
    std::string bus;

private:
    [[noreturn]] static void fail(const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::exit(1);
    }
    Spawned mXServer;
    Spawned mBus;
    Spawned mWindowManager;
};

// A private HOME with its XDG folders and an Items folder.
struct Home {
    QString root;
    std::vector<std::string> env(const std::vector<std::string>& extra) const {
        std::vector<std::string> vars = baseEnvironment();
        const std::string r = root.toStdString();
        for (const std::string& v :
             {"HOME=" + r, "XDG_CONFIG_HOME=" + r + "/.config", "XDG_DATA_HOME=" + r + "/.local/share",
              "XDG_CACHE_HOME=" + r + "/.cache", "XDG_STATE_HOME=" + r + "/.local/state",
              "XDG_RUNTIME_DIR=" + r + "/run", "TMPDIR=" + r + "/tmp"}) {
            vars.push_back(v);
        }
        vars.insert(vars.end(), extra.begin(), extra.end());
        return vars;
    }
    QString items() const { return root + QStringLiteral("/Items"); }
};

Home makeHome(const QString& root) {
    for (const char* sub : {"/.config", "/.local/share", "/.cache", "/.local/state", "/run", "/tmp", "/Items"}) {
        if (!QDir().mkpath(root + QLatin1String(sub))) std::abort();
    }
    ::chmod(QFile::encodeName(root + QStringLiteral("/run")).constData(), 0700);
    return Home{root};
}

struct Launch {
    double ms = 0;
    double cpuMs = 0;
    long peakKiB = 0;  // wait4's
    long reportedKiB = 0;  // the child's own VmHWM when it reported
};

Launch launch(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    const long long start = launchbench::MonotonicNs();
    const Spawned child = spawn(argv, env, true);
    // A launch that hangs (a peer that never answers) must not hang the benchmark.
    pollfd wait {child.out, POLLIN, 0};
    if (::poll(&wait, 1, kLaunchTimeoutMs) != 1) {
        ::kill(child.pid, SIGKILL);
        std::fprintf(stderr, "%s did not draw its window within %d s\n", argv[0].c_str(), kLaunchTimeoutMs / 1000);
        std::exit(1);
    }
    const std::string printed = readAll(child.out);
    ::close(child.out);
    int status = 0;
    rusage usage {};
    long long drawnAt = 0;
    long reported = 0;
    if (::wait4(child.pid, &status, 0, &usage) != child.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(printed.c_str(), "%lld %ld", &drawnAt, &reported) != 2) {
        std::fprintf(stderr, "%s did not reach its first drawing\n", argv[0].c_str());
        std::exit(1);
    }
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return Launch{double(drawnAt - start) / 1e6, cpu, usage.ru_maxrss, reported};
}

template <typename T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Series {
    const char* name;
    int items;
    std::vector<std::string> argv;
    std::vector<std::string> env;
    std::vector<Launch> launches;

    template <typename F>
    std::vector<double> values(F field) const {
        std::vector<double> v;
        for (const Launch& l : launches) v.push_back(field(l));
        return v;
    }
    double medianMs() const { return median(values([](const Launch& l) { return l.ms; })); }
    double medianCpuMs() const { return median(values([](const Launch& l) { return l.cpuMs; })); }
    double medianPeakKiB() const { return median(values([](const Launch& l) { return double(l.peakKiB); })); }
};

std::string loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return "?";
    return file.readAll().split(' ').mid(0, 3).join(' ').toStdString();
}

std::vector<int> parseCounts(const char* text) {
    std::vector<int> counts;
    for (const QByteArray& part : QByteArray(text).split(',')) counts.push_back(std::max(0, part.toInt()));
    return counts;
}

void printSeries(const Series& s, const Series* anchor) {
    const std::vector<double> ms = s.values([](const Launch& l) { return l.ms; });
    const std::vector<double> peak = s.values([](const Launch& l) { return double(l.peakKiB) / 1024; });
    const auto [msMin, msMax] = std::minmax_element(ms.begin(), ms.end());
    const auto [pkMin, pkMax] = std::minmax_element(peak.begin(), peak.end());
    std::printf("  %6d  %-14s %8.1f ms (%7.1f-%7.1f) %7.1f MiB (%5.1f-%5.1f)  cpu %7.1f ms", s.items, s.name,
                s.medianMs(), *msMin, *msMax, s.medianPeakKiB() / 1024, *pkMin, *pkMax, s.medianCpuMs());
    if (anchor != nullptr) {
        std::printf("   %.2fx time, %.2fx peak", s.medianMs() / anchor->medianMs(),
                    s.medianPeakKiB() / anchor->medianPeakKiB());
    }
    std::printf("\n");
}

int runParent(int argc, char** argv) {
    int runs = 7;
    bool keep = false;
    QString shots;
    std::vector<int> counts = {0, 1000, 10000};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--items") == 0 && i + 1 < argc) counts = parseCounts(argv[++i]);
        else if (std::strcmp(argv[i], "--keep") == 0) keep = true;
        else if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc) shots = QString::fromLocal8Bit(argv[++i]);
    }
    QTemporaryDir temp;
    if (!temp.isValid()) std::abort();
    temp.setAutoRemove(!keep);
    if (keep) std::printf("the homes are kept in %s\n", qPrintable(temp.path()));
    const std::string self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toStdString();
    const std::string anchor =
        QFileInfo(QString::fromStdString(self)).absolutePath().toStdString() + "/LaunchBenchListWindow";

    std::vector<Home> homes;
    for (int n : counts) {
        homes.push_back(makeHome(temp.filePath(QStringLiteral("home-%1").arg(n))));
        // The pictures are made as the program makes them: from the icon theme.
        const Spawned writer = spawn({self, kWriteFlag, std::to_string(n)},
                                     homes.back().env({"QT_QPA_PLATFORM=offscreen"}), false);
        if (!ranWell(writer.pid)) {
            std::fprintf(stderr, "the catalog of %d items could not be written\n", n);
            return 1;
        }
    }

    const Desktop desktop(temp.path());
    std::vector<Series> series;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const std::vector<std::string> env = homes[i].env({desktop.display, desktop.bus, "QT_QPA_PLATFORM=xcb"});
        series.push_back({"plain Qt list", counts[i], {anchor, homes[i].items().toStdString()}, env, {}});
        series.push_back({"Veilnest", counts[i], {self, kChildFlag}, env, {}});
    }
    const std::string loadBefore = loadAverage();
    // One launch of each first, unmeasured: the files come into the page cache.
    for (Series& s : series) {
        std::vector<std::string> env = s.env;
        if (!shots.isEmpty()) {
            env.push_back(QStringLiteral("LAUNCHBENCH_SHOT=%1/%2 %3.png")
                              .arg(shots, QString::number(s.items), QString::fromLatin1(s.name))
                              .toStdString());
        }
        launch(s.argv, env);
    }
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < series.size(); i += 2) {
            // The two programs take turns at going first.
            for (std::size_t k : {std::size_t(run % 2), std::size_t(1 - run % 2)}) {
                Series& s = series[i + k];
                s.launches.push_back(launch(s.argv, s.env));
            }
        }
    }
    std::printf("launch to the first drawing of the main window (Xvfb, openbox), %d runs each, interleaved;\n"
                "median (min-max); peak resident size and CPU time from wait4; load average %s before, %s after\n",
                runs, loadBefore.c_str(), loadAverage().c_str());
    for (std::size_t i = 0; i < series.size(); i += 2) {
        printSeries(series[i], nullptr);
        printSeries(series[i + 1], &series[i]);
    }
    // The cost of one more item, between each count and the next.
    for (std::size_t i = 2; i < series.size(); i += 2) {
        const double items = double(series[i].items - series[i - 2].items);
        if (items <= 0) continue;
        std::printf("  per item, %d to %d:", series[i - 2].items, series[i].items);
        for (std::size_t k : {std::size_t(0), std::size_t(1)}) {
            const Series& a = series[i - 2 + k];
            const Series& b = series[i + k];
            std::printf("  %s %.3f ms, cpu %.3f ms, %.2f KiB;", a.name, (b.medianMs() - a.medianMs()) / items,
                        (b.medianCpuMs() - a.medianCpuMs()) / items, (b.medianPeakKiB() - a.medianPeakKiB()) / items);
        }
        std::printf("\n");
    }
    // The catalog's share: its load alone, in a process of its own.
    std::printf("  of which the catalog's load (alone, offscreen, median of %d):", std::max(runs / 2, 1));
    for (std::size_t i = 0; i < counts.size(); ++i) {
        std::vector<double> ms;
        std::vector<double> kib;
        for (int run = 0; run < std::max(runs / 2, 1); ++run) {
            const Spawned loader = spawn({self, kLoadFlag}, homes[i].env({"QT_QPA_PLATFORM=offscreen"}), true);
            const std::string said = readAll(loader.out);
            ::close(loader.out);
            long long ns = 0;
            long rise = 0;
            std::size_t loaded = 0;
            if (!ranWell(loader.pid) || std::sscanf(said.c_str(), "%lld %ld %zu", &ns, &rise, &loaded) != 3 ||
                loaded != std::size_t(counts[i])) {
                std::fprintf(stderr, "the catalog of %d items did not load\n", counts[i]);
                return 1;
            }
            ms.push_back(double(ns) / 1e6);
            kib.push_back(double(rise));
        }
        std::printf("  %d items %.1f ms, +%.1f MiB;", counts[i], median(ms), median(kib) / 1024);
    }
    std::printf("\n");
    // wait4 counts the peak of the process that started a child as the
    // child's floor: it must stay below every child's.
    rusage own {};
    ::getrusage(RUSAGE_SELF, &own);
    std::printf("  (this program's own peak: %.1f MiB)\n", double(own.ru_maxrss) / 1024);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kChildFlag) == 0) return runChild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], kLoadFlag) == 0) {
        int qtArgc = 1;
        return loadCatalog(qtArgc, argv);
    }
    if (argc >= 3 && std::strcmp(argv[1], kWriteFlag) == 0) {
        int qtArgc = 1;
        return writeCatalog(qtArgc, argv, std::atoi(argv[2]));
    }
    return runParent(argc, argv);
}
