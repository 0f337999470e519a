// Launch to the first paint of the main window, with an empty list and with a
// list of 1,000 items, beside a bare Qt widget program (LaunchBenchBareWindow)
// measured in the same run.
//
// Every launch is a process of its own, so its peak memory is its own: this
// program starts itself in child mode, which runs the real start-up and ends the
// process once the main window has been drawn. The parent times each child from
// its start to the moment it reports the paint (one clock for both); the child
// reports its peak resident size (VmHWM) with it. Launches of the three
// kinds take turns, so a change of the machine's load meanwhile touches them alike;
// medians are reported.
//
// Each list lives in a private temporary HOME with its own XDG folders; the
// 1,000 items are real files and folders there, each listed with the icons the
// program made for it.
//
//   LaunchBench [--runs N] [--keep]
//
// --keep leaves the temporary folder in place and names it, so a launch can
// be run again by hand (under a profiler, say): the environment of a child is
// its HOME's, and its first argument --launch-child.
#include "launch/Report.h"

#include "app/App.h"
#include "app/AppStartup.h"
#include "framework/ui/Window.h"
#include "mainwindow/MainWindow.h"
#include "model/AppState.h"
#include "model/FoldersCatalog.h"
#include "model/Veilnest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kItems = 1000;
constexpr const char* kChildFlag = "--launch-child";

// --- Child: the program up to its first paint ------------------------------------

// Watches every paint; the first one of the main window ends the process once
// the whole window has been painted (the paints of one update come together).
class FirstPaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (mSeen || event->type() != QEvent::Paint) return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        const App* app = StartedApp();
        if (!widget || !app || !app->MainWin() || widget->window() != app->MainWin()->Widget()) return false;
        mSeen = true;
        QTimer::singleShot(0, [] {
            const QByteArray line = launchbench::ReportLine();
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            std::fflush(stdout);
            ::_exit(0);
        });
        return false;
    }

private:
    bool mSeen = false;
};

void watchFirstPaint() { QCoreApplication::instance()->installEventFilter(new FirstPaintWatch); }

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

// --- Parent -----------------------------------------------------------------------------

struct Home {
    QString root;
    QStringList env() const {
        QStringList vars;
        for (char** e = environ; *e; ++e) {
            const QString var = QString::fromLocal8Bit(*e);
            if (var.startsWith(QLatin1String("HOME=")) || var.startsWith(QLatin1String("XDG_")) ||
                var.startsWith(QLatin1String("TMPDIR=")) || var.startsWith(QLatin1String("QT_QPA_PLATFORM="))) {
                continue;
            }
            vars << var;
        }
        vars << QStringLiteral("HOME=") + root << QStringLiteral("XDG_CONFIG_HOME=") + root + QStringLiteral("/.config")
             << QStringLiteral("XDG_DATA_HOME=") + root + QStringLiteral("/.local/share")
             << QStringLiteral("XDG_CACHE_HOME=") + root + QStringLiteral("/.cache")
             << QStringLiteral("XDG_STATE_HOME=") + root + QStringLiteral("/.local/state")
             << QStringLiteral("XDG_RUNTIME_DIR=") + root + QStringLiteral("/run")
             << QStringLiteral("TMPDIR=") + root + QStringLiteral("/tmp") << QStringLiteral("QT_QPA_PLATFORM=offscreen");
        return vars;
    }
};

Home makeHome(const QString& root) {
    for (const char* sub : {"/.config", "/.local/share", "/.cache", "/.local/state", "/run", "/tmp", "/Items"}) {
        if (!QDir().mkpath(root + QLatin1String(sub))) std::abort();
    }
    ::chmod(QFile::encodeName(root + QStringLiteral("/run")).constData(), 0700);
    return Home{root};
}

void useHome(const Home& home) {
    for (const QString& var : home.env()) {
        const qsizetype eq = var.indexOf(QLatin1Char('='));
        qputenv(var.left(eq).toLocal8Bit().constData(), var.mid(eq + 1).toLocal8Bit());
    }
}

// Files of a few kinds and folders, each with the icons the program makes.
void writeCatalog(const Home& home) {
    AppState state;
    const QString items = home.root + QStringLiteral("/Items");
    const char* endings[] = {".txt", ".png", ".pdf", ".odt", ""};
    for (int i = 0; i < kItems; ++i) {
        const QString path = items + QStringLiteral("/Item %1").arg(i, 4, 10, QLatin1Char('0'));
        if (i % 6 == 5) {
            if (!QDir().mkdir(path)) std::abort();
        } else {
            QFile file(path + QLatin1String(endings[i % 5]));
            if (!file.open(QIODevice::WriteOnly) || file.write("veilnest\n") != 9) std::abort();
        }
    }
    for (const QFileInfo& entry : QDir(items).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        state.sf.push_back(std::make_shared<Veilnest>(fw::FolderItem::FromPath(entry.absoluteFilePath())));
    }
    if (!FoldersManagement::SetFoldersInfo()) std::abort();
}

struct Launch {
    double ms = 0;
    long maxRssKiB = 0;
};

Launch launch(const QString& program, const QStringList& args, const Home& home) {
    std::vector<QByteArray> argBytes = {QFile::encodeName(program)};
    for (const QString& a : args) argBytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argBytes) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envBytes;
    for (const QString& e : home.env()) envBytes.push_back(e.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : envBytes) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const long long start = launchbench::MonotonicNs();
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string printed;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) printed.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    long long paintedAt = 0;
    long peak = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(printed.c_str(), "%lld %ld", &paintedAt, &peak) != 2) {
        std::fprintf(stderr, "%s did not reach its first paint\n", qPrintable(program));
        std::exit(1);
    }
    return Launch{double(paintedAt - start) / 1e6, peak};
}

template <typename T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Series {
    const char* name;
    QString program;
    QStringList args;
    const Home* home;
    std::vector<double> ms;
    std::vector<long> rss;
};

int runParent(int argc, char** argv) {
    int runs = 9;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--keep") == 0) keep = true;
    }
    QTemporaryDir temp;
    if (!temp.isValid()) std::abort();
    temp.setAutoRemove(!keep);
    if (keep) std::printf("the homes are kept in %s\n", qPrintable(temp.path()));
    const Home empty = makeHome(temp.filePath(QStringLiteral("empty")));
    const Home full = makeHome(temp.filePath(QStringLiteral("full")));
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    const QString bare = QFileInfo(self).absolutePath() + QStringLiteral("/LaunchBenchBareWindow");
    {
        // The icons are made as the program makes them: from the icon theme.
        useHome(full);
        int qtArgc = 1;
        QApplication app(qtArgc, argv);
        writeCatalog(full);
    }

    std::vector<Series> series = {
        {"bare QWidget program", bare, {}, &empty, {}, {}},
        {"Veilnest, empty list", self, {QString::fromLatin1(kChildFlag)}, &empty, {}, {}},
        {"Veilnest, 1,000 items", self, {QString::fromLatin1(kChildFlag)}, &full, {}, {}},
    };
    // One launch of each first, unmeasured: the files come into the page cache.
    for (Series& s : series) launch(s.program, s.args, *s.home);
    for (int run = 0; run < runs; ++run) {
        for (Series& s : series) {
            const Launch l = launch(s.program, s.args, *s.home);
            s.ms.push_back(l.ms);
            s.rss.push_back(l.maxRssKiB);
        }
    }
    std::printf("launch to first paint, median of %d runs\n", runs);
    const double bareMs = median(series[0].ms);
    const double bareRss = double(median(series[0].rss));
    for (const Series& s : series) {
        const double ms = median(s.ms);
        const double rss = double(median(s.rss));
        std::printf("  %-24s %8.1f ms  (%.2fx bare)   peak %6.1f MiB  (%.2fx bare)\n", s.name, ms, ms / bareMs,
                    rss / 1024.0, rss / bareRss);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kChildFlag) == 0) return runChild(argc, argv);
    return runParent(argc, argv);
}
