// The passes over every item keep the window alive: timers fire, the list
// repaints and input is handled while they run, and a close asked for
// meanwhile waits for the pass's end.
#include "support/MainWindowFixture.h"

#include "controls/ButtonList.h"
#include "controls/Switch.h"
#include "framework/core/Testing.h"
#include "framework/ui/DisclosureTriangle.h"
#include "model/AEFinder.h"
#include "framework/core/CriticalSection.h"
#include "framework/core/Timer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int kItems = 600;

QString NameOf(int i) { return QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')); }

// Counts the events of one type a widget gets while a condition holds.
class EventCounter : public QObject {
public:
    EventCounter(QWidget* widget, QEvent::Type type, std::function<bool()> during)
        : mType(type), mDuring(std::move(during)) {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == mType && mDuring()) ++count;
        return false;
    }

private:
    QEvent::Type mType;
    std::function<bool()> mDuring;
};

// A 5 ms timer: how often it fired while the pass ran, and the longest time
// the pass went without letting it fire.
class TickWatch {
public:
    explicit TickWatch(std::function<bool()> passRunning) : mRunning(std::move(passRunning)) {
        mTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { Tick(); });
        mTimer.start(5);
    }
    // Called right before and right after the pass, so the edges count too.
    void Mark() {
        if (mLast >= 0) longestGapMs = std::max(longestGapMs, mClock.elapsed() - mLast);
        mLast = mClock.elapsed();
    }
    std::function<void()> onTick;
    int ticks = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer mClock = Started();

private:
    static QElapsedTimer Started() {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }
    void Tick() {
        if (!mRunning()) return;
        ++ticks;
        Mark();
        if (onTick) onTick();
    }
    std::function<bool()> mRunning;
    QTimer mTimer;
    qint64 mLast = -1;
};

class MainWindowPassTest : public MainWindowTest {
protected:
    void AddItems(bool hidden) {
        for (int i = 0; i < kItems; ++i) AddItem(NameOf(i), true, hidden);
    }
    int CountShown() const {
        int shown = 0;
        for (int i = 0; i < kItems; ++i) shown += QFileInfo::exists(scratch.FilePath(NameOf(i))) ? 1 : 0;
        return shown;
    }
    int CountHidden() const {
        int hidden = 0;
        for (int i = 0; i < kItems; ++i) hidden += QFileInfo::exists(scratch.FilePath(QLatin1Char('.') + NameOf(i))) ? 1 : 0;
        return hidden;
    }
    // A click on a row, queued: it is handled only when the event loop turns.
    void PostClick(int row) {
        QWidget* viewport = FoldersList().Viewport();
        const QPointF at = FoldersList().CellBounds(row, 0).center();
        const QPointF global = viewport->mapToGlobal(at);
        QCoreApplication::postEvent(viewport, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                              Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(viewport, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
    bool PassRunning() const { return window && Probe::Busy(*window).IsHeld(); }
    void RunLivePass(bool hide);
    void CloseDuringTheLaunchPass(bool quit);
    void CutTheHidingOfAnUnattendedQuit(const std::function<void(fw::testing::ManualClock&)>& cut);
};

// Runs the pass over kItems items with a 5 ms timer and a click queued
// before it, and checks that the window lived through it.
void MainWindowPassTest::RunLivePass(bool hide) {
    AddItems(!hide);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    FoldersList().SetListIndex(0);
    QTest::qWait(50);

    TickWatch watch([this] { return PassRunning(); });
    EventCounter paints(FoldersList().Viewport(), QEvent::Paint, [this] { return PassRunning(); });
    EventCounter presses(FoldersList().Viewport(), QEvent::MouseButtonPress, [this] { return PassRunning(); });
    PostClick(2);
    QElapsedTimer total;
    total.start();
    watch.Mark();
    if (hide) {
        Probe::HideFolders(*window);
    } else {
        Probe::ShowFolders(*window);
    }
    watch.Mark();
    const qint64 totalMs = total.elapsed();

    EXPECT_GE(watch.ticks, 3) << "the timer did not fire during a pass of " << totalMs << " ms";
    EXPECT_LT(watch.longestGapMs, std::max<qint64>(totalMs / 2, 1))
        << "the pass of " << totalMs << " ms stalled the event loop for " << watch.longestGapMs << " ms";
    EXPECT_GT(paints.count, 0) << "the list never repainted during the pass";
    EXPECT_EQ(presses.count, 1) << "the click waited for the end of the pass";
    EXPECT_EQ(FoldersList().ListIndex(), 2);
    // Nothing was missed, whatever the click changed meanwhile.
    EXPECT_EQ(hide ? CountHidden() : CountShown(), kItems);
    EXPECT_FALSE(Probe::Busy(*window).IsHeld());
}

TEST_F(MainWindowPassTest, HidingAllKeepsTimersPaintingAndInputGoing) { RunLivePass(true); }

TEST_F(MainWindowPassTest, ShowingAllKeepsTimersPaintingAndInputGoing) { RunLivePass(false); }

// Launches with every item hidden and the options to show all at launch and
// hide all at quit; while the show-all pass runs, closes the window (the
// close box) or quits. The close must wait for the pass and then run whole.
void MainWindowPassTest::CloseDuringTheLaunchPass(bool quit) {
    AddItems(true);
    app->AllVisibleAtOpen = true;
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    FoldersList().SetListIndex(1);
    ASSERT_EQ(Probe::DelayedAction(*window), 1);

    bool asked = false;
    bool refused = false;
    int shownWhenAsked = -1;
    int shownWhenRefused = -1;
    int shownAfterwards = -1;
    TickWatch watch([this] { return PassRunning(); });
    watch.onTick = [&] {
        if (!asked && CountShown() > 0) {
            asked = true;
            shownWhenAsked = CountShown();
            if (quit) {
                refused = !app->Quit();
            } else {
                window->Widget()->close();
                refused = !window->IsClosed();
            }
            shownWhenRefused = CountShown();
        } else if (asked && shownAfterwards < 0) {
            shownAfterwards = CountShown();
        }
    };
    // Until the window has closed, or the show-all has ended without a tick.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window->IsClosed() ||
               (!asked && !PassRunning() && Probe::DelayTimer(*window).Mode() == fw::Timer::ModeOff);
    }, 60000));
    ASSERT_TRUE(asked) << "no timer tick during the show-all pass";
    ASSERT_TRUE(window->IsClosed());

    EXPECT_TRUE(refused);
    EXPECT_LT(shownWhenAsked, kItems);
    EXPECT_EQ(shownWhenRefused, shownWhenAsked) << "items were hidden inside the show-all";
    EXPECT_GT(shownAfterwards, shownWhenAsked) << "the show-all did not go on after the refused close";
    // Then the close as always: everything hidden, the delayed close, the
    // state handed over and the application quit.
    EXPECT_EQ(CountHidden(), kItems);
    EXPECT_TRUE(Probe::Kill(*window));
    EXPECT_FALSE(Probe::AppQuit(*window));
    EXPECT_EQ(app->SelectedItem, 1);
    EXPECT_EQ(app->MainWin(), nullptr);
    EXPECT_TRUE(app->QuitRequested());
}

TEST_F(MainWindowPassTest, AQuitDuringTheShowAllOfTheLaunchWaitsForItsEnd) { CloseDuringTheLaunchPass(true); }

TEST_F(MainWindowPassTest, TheCloseBoxDuringTheShowAllOfTheLaunchWaitsForItsEnd) {
    CloseDuringTheLaunchPass(false);
}

TEST_F(MainWindowPassTest, ADoubleClickDuringTheShowAllOfTheLaunchOpensTheItemAtItsOwnTick) {
    QStringList opened;
    const AEFinder::SendHookOverride sendHook([&](const AEFinder::AppleEvent& event) {
        if (event.eventID == "odoc" && event.directObject) opened << event.directObject->Name();
        return true;
    });
    // Few items, so the show-all ends well before the open's tick; the row
    // near their end, so it is still hidden at the pass's first turn of the
    // event loop however fast the items before it are shown.
    constexpr int kFew = 200;
    constexpr int kRow = 190;
    for (int i = 0; i < kFew; ++i) AddItem(NameOf(i), true, true);
    app->AllVisibleAtOpen = true;
    app->ShowOnDoubleClick = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    FoldersList().SetListIndex(kRow);
    ASSERT_EQ(Probe::DelayedAction(*window), 1);

    bool clicked = false;
    bool hiddenWhenClicked = false;
    bool openedAtOnce = false;
    TickWatch watch([this] { return PassRunning(); });
    watch.onTick = [&] {
        if (clicked) return;
        clicked = true;
        hiddenWhenClicked = QFileInfo::exists(scratch.FilePath(QLatin1Char('.') + NameOf(kRow)));
        QTest::mouseDClick(FoldersList().Viewport(), Qt::LeftButton, Qt::NoModifier,
                           FoldersList().CellBounds(kRow, 0).center());
        openedAtOnce = !opened.isEmpty();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return Probe::DelayedAction(*window) != 1 && !PassRunning(); }, 10000));
    ASSERT_TRUE(clicked) << "no timer tick during the show-all pass";
    ASSERT_TRUE(hiddenWhenClicked);
    EXPECT_FALSE(openedAtOnce);
    QTest::qWait(700);
    EXPECT_EQ(opened.join(u',').toStdString(), NameOf(kRow).toStdString());
    EXPECT_EQ(Probe::DelayedAction(*window), 0);
    EXPECT_EQ(CountShown(), kFew);
}

TEST_F(MainWindowPassTest, TheCurrentItemsInfoIsComputedOnceAfterThePassNotForEveryItem) {
    AddItems(false);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    InfoTriangle().SetValue(true);
    FoldersList().SetListIndex(kItems - 1);  // hidden last, by the switch
    const auto settled = [&] {
        return QTest::qWaitFor([&] {
            return Probe::Computation(*window) == nullptr && fw::testing::RunningThreadCount() == 0 &&
                   Probe::Current(*window)->InfoProcessed();
        }, 15000);
    };
    ASSERT_TRUE(settled());
    QTest::qWait(100);  // the watcher's own events of the opening have come

    // Each item hidden rewrites the .hidden list of the current item's folder.
    int ticks = 0;
    fw::Timer watch([&] { ticks += PassRunning() ? 1 : 0; });
    watch.SetPeriod(5);
    watch.SetMode(fw::Timer::ModeMultiple);
    const quint64 before = Probe::InfoTable(*window);
    Probe::HideFolders(*window);
    ASSERT_GT(ticks, 3) << "the event loop did not turn during the pass";
    EXPECT_EQ(Probe::InfoTable(*window), before) << "the info was computed again during the pass";
    ASSERT_TRUE(settled());
    EXPECT_GT(Probe::InfoTable(*window), before) << "the info was not computed again after the pass";
    EXPECT_EQ(CountHidden(), kItems);
}

TEST_F(MainWindowPassTest, TheShowAllTickDuringTheHidingAtQuitShowsNothing) {
    for (int i = 0; i < kItems; ++i) AddItem(NameOf(i), true, i % 2 == 0);
    app->AllVisibleAtOpen = true;
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_EQ(Probe::DelayedAction(*window), 1);
    bool tickDuringHiding = false;
    fw::Timer watch([&] {
        if (!PassRunning()) return;
        // Once the hiding is well on its way, the show-all tick comes now.
        if (Probe::DelayTimer(*window).Mode() == fw::Timer::ModeSingle && CountHidden() >= kItems * 3 / 4)
            Probe::DelayTimer(*window).SetPeriod(1);
        if (Probe::DelayTimer(*window).Mode() == fw::Timer::ModeOff) tickDuringHiding = true;
    });
    watch.SetPeriod(5);
    watch.SetMode(fw::Timer::ModeMultiple);
    EXPECT_FALSE(app->Quit());
    EXPECT_TRUE(tickDuringHiding);
    EXPECT_EQ(CountHidden(), kItems);
    EXPECT_EQ(Probe::DelayedAction(*window), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsClosed(); }, 10000));
    EXPECT_EQ(CountHidden(), kItems);
    EXPECT_TRUE(app->QuitRequested());
}

TEST_F(MainWindowPassTest, AnItemShownDuringTheHidingAtQuitIsHiddenAgainThoughAnotherRowIsSelected) {
    AddItems(false);
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    FoldersList().SetListIndex(0);
    QTest::qWait(50);
    bool shown = false;
    fw::Timer user([&] {
        if (shown || !PassRunning() || QFileInfo::exists(scratch.FilePath(NameOf(0)))) return;
        // The pass has hidden the first row: the user shows it and picks another one.
        SwitchButton().SetValue(true);
        shown = QFileInfo::exists(scratch.FilePath(NameOf(0)));
        FoldersList().SetListIndex(kItems / 2);
    });
    user.SetPeriod(5);
    user.SetMode(fw::Timer::ModeMultiple);
    EXPECT_FALSE(app->Quit());
    ASSERT_TRUE(shown) << "the first row was never shown during the pass";
    EXPECT_EQ(CountHidden(), kItems);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsClosed(); }, 10000));
    EXPECT_EQ(CountHidden(), kItems);
    EXPECT_TRUE(app->QuitRequested());
}

// A logout or a termination signal while the items are hidden at quit: once
// the quit's time is up, or a second signal comes, the rest of the hiding is
// skipped and the quit goes on to its end.
void MainWindowPassTest::CutTheHidingOfAnUnattendedQuit(const std::function<void(fw::testing::ManualClock&)>& cut) {
    fw::testing::ManualClock clock;
    AddItems(false);
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    int hiddenAtTheCut = -1;
    // At the pass's first turn of the event loop.
    QTimer::singleShot(0, [&] {
        hiddenAtTheCut = CountHidden();
        cut(clock);
    });
    EXPECT_FALSE(app->QuitUnattended());
    ASSERT_GT(hiddenAtTheCut, 0) << "the pass never gave way";
    EXPECT_LT(hiddenAtTheCut, kItems);
    EXPECT_EQ(CountHidden(), hiddenAtTheCut) << "the hiding went on";
    EXPECT_FALSE(Probe::Busy(*window).IsHeld());
    // Then the window's own close, half a second later, and the quit.
    clock.Advance(500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsClosed(); }, 3000));
    EXPECT_TRUE(app->QuitRequested());
}

TEST_F(MainWindowPassTest, AnUnattendedQuitStopsHidingWhenItsTimeIsUp) {
    CutTheHidingOfAnUnattendedQuit(
        [](fw::testing::ManualClock& clock) { clock.Advance(fw::Application::kUnattendedWorkMs); });
}

TEST_F(MainWindowPassTest, ASecondSignalSkipsWhatIsLeftOfTheHiding) {
    CutTheHidingOfAnUnattendedQuit([this](fw::testing::ManualClock&) { EXPECT_FALSE(app->QuitUnattended()); });
}

}  // namespace
