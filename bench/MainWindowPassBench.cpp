// Hide All and Show All over 1,000 items through the main window: the time
// of each pass and the longest the event loop went without a turn meanwhile,
// as a 5 ms timer sees it; beside it, the same timer's longest gap on an
// idle event loop, the best the window can do.
#include "app/App.h"
#include "app/MainMenu.h"
#include "controls/ButtonList.h"
#include "framework/ui/MenuBar.h"
#include "mainwindow/MainWindow.h"
#include "model/Veilnest.h"
#include "support/MainWindowProbe.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kItems = 1000;

QString NameOf(int i) { return QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0')); }

// Runs the event loop for ms milliseconds.
void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A 5 ms timer and the longest time between two of its ticks (or a Mark).
class GapWatch {
public:
    GapWatch() {
        mTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { Mark(); });
        mClock.start();
        mTimer.start(5);
    }
    void Restart() {
        mLast = -1;
        mLongestNs = 0;
        Mark();
    }
    void Mark() {
        const qint64 now = mClock.nsecsElapsed();
        if (mLast >= 0) mLongestNs = std::max(mLongestNs, now - mLast);
        mLast = now;
    }
    double LongestMs() const { return double(mLongestNs) / 1e6; }

private:
    QTimer mTimer;
    QElapsedTimer mClock;
    qint64 mLast = -1;
    qint64 mLongestNs = 0;
};

// The application object and its main window, open and active, listing
// kItems folders of a scratch folder with the first row selected.
class OpenWindow {
public:
    OpenWindow() : mScratch(QDir::homePath() + QStringLiteral("/bench-XXXXXX")) {
        if (!mScratch.isValid()) std::abort();
        mApp = std::make_unique<App>();
        for (int i = 0; i < kItems; ++i) {
            const QString path = mScratch.filePath(NameOf(i));
            if (!QDir().mkpath(path)) std::abort();
            mApp->sf.push_back(std::make_shared<Veilnest>(fw::FolderItem::FromPath(path)));
        }
        window = std::make_shared<MainWindow>();
        mApp->SetMainWin(window);
        window->Hide();
        window->InitWin();
        mApp->InternalCall = true;
        window->Show();
        window->Widget()->activateWindow();
        dynamic_cast<ButtonList&>(*window->ControlByName(QStringLiteral("FoldersList"))).SetListIndex(0);
        Spin(300);
    }
    ~OpenWindow() {
        mApp->Kill = true;  // a close without the quit's work
        window->Close();
        window.reset();
        Spin(50);
        mApp.reset();
    }
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;

    bool AllHidden() const { return Count(true) == kItems; }
    bool AllShown() const { return Count(false) == kItems; }

    std::shared_ptr<MainWindow> window;

private:
    int Count(bool hidden) const {
        int n = 0;
        for (int i = 0; i < kItems; ++i) {
            n += QFileInfo::exists(mScratch.filePath(hidden ? QLatin1Char('.') + NameOf(i) : NameOf(i))) ? 1 : 0;
        }
        return n;
    }
    QTemporaryDir mScratch;
    std::unique_ptr<App> mApp;
};

// The anchor: an idle event loop, watched as long as a pass takes.
void BM_IdleEventLoop(benchmark::State& state) {
    GapWatch watch;
    for (auto _ : state) {
        watch.Restart();
        Spin(2000);
        watch.Mark();
    }
    state.counters["longest_gap_ms"] = watch.LongestMs();
}

// One pass as the launch and the quit run it, timed as a whole.
void RunPass(benchmark::State& state, bool hide) {
    OpenWindow open;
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
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_HideAll(benchmark::State& state) { RunPass(state, true); }
void BM_ShowAll(benchmark::State& state) { RunPass(state, false); }

BENCHMARK(BM_IdleEventLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_HideAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ShowAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);


}  // namespace

int main(int argc, char** argv) {
    // The program's settings and catalog never touch the real ones.
    testsupport::TemporaryHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    fw::MenuBar::SetCurrent(MainMenu::Instance());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fw::MenuBar::SetCurrent(nullptr);
    return 0;
}
