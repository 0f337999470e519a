#pragma once

// What the main window's benchmarks share: the event loop run for a while, a
// 5 ms timer that finds the longest the loop went without a turn, the idle
// event loop as the anchor, the application with its main window open and
// active, and the program's main.
#include "app/App.h"
#include "app/MainMenu.h"
#include "controls/ButtonList.h"
#include "framework/ui/MenuBar.h"
#include "mainwindow/MainWindow.h"
#include "model/Veilnest.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace bench {

// Runs the event loop for ms milliseconds.
inline void Spin(int ms) {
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

// The anchor: an idle event loop, watched for two seconds (longer than the
// work measured beside it).
inline void IdleEventLoop(benchmark::State& state) {
    GapWatch watch;
    for (auto _ : state) {
        watch.Restart();
        Spin(2000);
        watch.Mark();
    }
    state.counters["longest_gap_ms"] = watch.LongestMs();
}

// The application object and its main window as the launch makes them:
// hidden, filled with the items at the given paths, then shown and active.
class OpenMainWindow {
public:
    explicit OpenMainWindow(const QStringList& listed) : mApp(std::make_unique<App>()) {
        for (const QString& path : listed) mApp->sf.push_back(std::make_shared<Veilnest>(fw::FolderItem::FromPath(path)));
        window = std::make_shared<MainWindow>();
        mApp->SetMainWin(window);
        window->Hide();
        QElapsedTimer fill;
        fill.start();
        window->InitWin();
        fillMs = double(fill.nsecsElapsed()) / 1e6;
        mApp->InternalCall = true;
        window->Show();
        window->Widget()->activateWindow();
        if (!listed.isEmpty()) List().SetListIndex(0);
        Spin(300);
    }
    ~OpenMainWindow() {
        mApp->Kill = true;  // a close without the quit's work
        window->Close();
        window.reset();
        Spin(50);
        mApp.reset();
    }
    OpenMainWindow(const OpenMainWindow&) = delete;
    OpenMainWindow& operator=(const OpenMainWindow&) = delete;

    ButtonList& List() const {
        return dynamic_cast<ButtonList&>(*window->ControlByName(QStringLiteral("FoldersList")));
    }
    App& app() const { return *mApp; }

    std::shared_ptr<MainWindow> window;
    // How long the launch's fill of the list took, before the first paint.
    double fillMs = 0;

private:
    std::unique_ptr<App> mApp;
};

// The benchmark program's main, in a temporary HOME so the program's
// settings and catalog never touch the real ones.
inline int RunBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
    testsupport::TemporaryHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    fw::MenuBar::SetCurrent(MainMenu::Instance());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    fw::MenuBar::SetCurrent(nullptr);
    return 0;
}

}  // namespace bench
