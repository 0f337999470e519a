// The passes over the items (hiding or showing all, adding a dropped batch,
// filling the list again) keep the window alive: timers fire, the list
// repaints and input is handled while they run, and what must not run inside
// one (a close, a second batch, the launch's show-all) waits for its end.
// The passes give the event loop its turns by the program's clock, which
// these tests hold in their hands: each yield of a pass counts as a
// millisecond of work, whatever the machine's speed.
#include "support/EventLoopTurns.h"
#include "support/MainWindowFixture.h"

#include "controls/ButtonList.h"
#include "controls/Switch.h"
#include "framework/core/Testing.h"
#include "framework/ui/DisclosureTriangle.h"
#include "mainwindow/MainWindowTexts.h"
#include "model/AEFinder.h"
#include "framework/core/CriticalSection.h"
#include "framework/core/Timer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int kItems = 600;
// How many items a drop brings.
constexpr int kDropped = 300;
// How much work each yield of a pass stands for, on the test's clock.
constexpr std::int64_t kYieldMs = 1;
// The longest stretch of work on the event loop between two of its turns, give
// or take the work of one yield (where the last turn was counted from is the
// yield's own business).
constexpr std::int64_t kTurnMs = 10;
constexpr std::int64_t kLongestWithoutATurnMs = kTurnMs + kYieldMs;
// The delay timer's wait before the launch's show-all and the quit's close.
constexpr std::int64_t kDelayMs = 500;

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

using testsupport::EventLoopTurns;

class MainWindowPassTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        clock.SetWorkPerYield(kYieldMs);
    }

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
    // Runs the work with a 5 ms timer and a click on row 2 queued before it,
    // and checks that the window lived through it: the event loop turned
    // after every stretch of kTurnMs of work, the timer fired, the list
    // repainted and the click was handled.
    void ExpectLiveDuring(const char* what, const std::function<bool()>& during, const std::function<void()>& work) {
        EventLoopTurns turns(during);
        int ticks = 0;
        fw::Timer timer([&] { ticks += during() ? 1 : 0; });
        timer.SetPeriod(5);
        timer.SetMode(fw::Timer::ModeMultiple);
        EventCounter paints(FoldersList().Viewport(), QEvent::Paint, during);
        EventCounter presses(FoldersList().Viewport(), QEvent::MouseButtonPress, during);
        PostClick(2);
        const std::int64_t start = clock.Now();
        turns.Mark();
        work();
        turns.Mark();
        const std::int64_t workMs = clock.Now() - start;
        ASSERT_GE(workMs, 3 * kTurnMs) << "the " << what << " was too short to tell";
        EXPECT_GE(turns.turns, int(workMs / kTurnMs)) << "the event loop turned too seldom in a " << what << " of " << workMs << " ms";
        EXPECT_LE(turns.longestGapMs, kLongestWithoutATurnMs)
            << "the " << what << " of " << workMs << " ms held the event loop for " << turns.longestGapMs << " ms";
        EXPECT_GE(ticks, 3) << "the timer did not fire during the " << what;
        EXPECT_GT(paints.count, 0) << "the list never repainted during the " << what;
        EXPECT_EQ(presses.count, 1) << "the click waited for the end of the " << what;
    }
    void RunLivePass(bool hide);
    void CloseDuringTheLaunchPass(bool quit);
    void CutTheHidingOfAnUnattendedQuit(const std::function<void(fw::testing::ManualClock&)>& cut);
    void ItemsComingDuringADrop(bool viaDialog);
    void CutADropByAnUnattendedQuit(const std::function<void()>& cut);
    void EndInTheTurnTheItemsCameIn(bool viaDialog);
    void ItemsComingAsTheCloseTicks(bool viaDialog);

    // n folders made in the scratch folder (in a folder of their own when
    // `in` names one) but not listed, named prefix and a number; their
    // addresses in order, and their names appended to `names`.
    QList<QUrl> MakeFolders(const QString& prefix, int n, QStringList& names, const QString& in = {}) {
        QList<QUrl> urls;
        const QDir folder(in.isEmpty() ? scratch.Path() : scratch.FilePath(in));
        for (int i = 0; i < n; ++i) {
            names << QStringLiteral("%1 %2").arg(prefix).arg(i, 3, 10, QLatin1Char('0'));
            folder.mkpath(names.back());
            urls << QUrl::fromLocalFile(folder.filePath(names.back()));
        }
        return urls;
    }
    // The titles of the rows, and of the records they stand for.
    QStringList RowTitles() const {
        QStringList titles;
        for (int row = 0; row < FoldersList().ListCount(); ++row) titles << FoldersList().Cell(row, 0);
        return titles;
    }
    QStringList RecordTitles() const {
        QStringList titles;
        for (const auto& item : app->sf) titles << item->FolderTitle();
        return titles;
    }
    // Drops the urls on the list, with `dropping` set while the drop is handled.
    void DropWhileFlagged(const QList<QUrl>& urls, bool& dropping) {
        dropping = true;
        testsupport::Drop(FoldersList().Viewport(), urls);
        dropping = false;
    }
    void WaitForSave() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Probe::Save(*window) == nullptr; }, 60000));
    }
    // Sends items on their way to the window, chosen in the open dialog (by
    // their names, in the scratch folder) or dropped on the list (by their
    // addresses), and runs `then` in the same turn, before they have come.
    void SendOnTheirWay(bool viaDialog, const QStringList& names, const QList<QUrl>& urls,
                        const std::function<void()>& then) {
        if (!viaDialog) {
            const testsupport::DropAnswer answer = testsupport::AnswerDrop(FoldersList().Viewport(), urls);
            ASSERT_TRUE(answer.accepted);
            then();
            return;
        }
        bool chosen = false;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            testsupport::Choose(modal, scratch.Path(), names);
            then();
            chosen = true;
        });
        fw::testing::Click(AddButton());
        const bool came = QTest::qWaitFor([&] { return chosen; }, 60000);
        if (!came) fw::testing::ClearModalAnswers();
        ASSERT_TRUE(came) << "the open dialog never came";
    }
    void ClickRow(int row) {
        QTest::mouseClick(FoldersList().Viewport(), Qt::LeftButton, Qt::NoModifier,
                          FoldersList().CellBounds(row, 0).center());
    }
    // The quit's own close, the delay timer's tick after the hiding at quit.
    void CloseAfterTheHiding() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsClosed() || Probe::DelayedAction(*window) == 2; }, 60000));
        clock.Advance(kDelayMs);
        ASSERT_TRUE(window->IsClosed());
    }

    // Declared after the window's fixture: its timers follow it from the start.
    fw::testing::ManualClock clock;
};

// Runs the pass over kItems items with a timer and a click queued before
// it, and checks that the window lived through it.
void MainWindowPassTest::RunLivePass(bool hide) {
    AddItems(!hide);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    FoldersList().SetListIndex(0);
    QTest::qWait(50);

    ExpectLiveDuring("pass", [this] { return PassRunning(); }, [&] {
        if (hide) {
            Probe::HideFolders(*window);
        } else {
            Probe::ShowFolders(*window);
        }
    });
    EXPECT_EQ(FoldersList().ListIndex(), 2);
    // Nothing was missed, whatever the click changed meanwhile.
    EXPECT_EQ(hide ? CountHidden() : CountShown(), kItems);
    EXPECT_FALSE(Probe::Busy(*window).IsHeld());
}

TEST_F(MainWindowPassTest, HidingAllKeepsTimersPaintingAndInputGoing) { RunLivePass(true); }

TEST_F(MainWindowPassTest, ShowingAllKeepsTimersPaintingAndInputGoing) { RunLivePass(false); }

// The pass finds each item's row where it expects it, in step with its walk;
// rows the user removes behind it while it gives way move every later row up,
// and each of them must still be the one that follows its item.
TEST_F(MainWindowPassTest, RowsRemovedDuringAPassLeaveEveryOtherRowInStep) {
    AddItems(true);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    FoldersList().SetListIndex(0);
    QTest::qWait(50);
    QStringList removed;
    EventLoopTurns watch([this] { return PassRunning(); });
    watch.onTurn = [&] {
        // The first row, once the pass has shown it, twice.
        if (removed.size() >= 2 || !app->sf.front()->FolderVisible()) return;
        removed << FoldersList().Cell(0, 0);
        // Selected by code: the first removal selected the last row, and
        // the list scrolled away from the first.
        FoldersList().SetListIndex(0);
        fw::testing::Click(RemoveButton());
    };
    Probe::ShowFolders(*window);
    ASSERT_EQ(removed.size(), 2) << "the pass was over before the user's steps";

    EXPECT_EQ(CountShown(), kItems) << "an item was missed";
    ASSERT_EQ(FoldersList().ListCount(), kItems - 2);
    EXPECT_EQ(RowTitles(), RecordTitles());
    for (const QString& title : removed) EXPECT_FALSE(RowTitles().contains(title)) << title.toStdString();
    for (int row = 0; row < FoldersList().ListCount(); ++row) {
        ASSERT_EQ(FoldersList().Cell(row, 1).toStdString(), MainWindowTexts::kListStatusVisible().toStdString())
            << "row " << row;
    }
    EXPECT_EQ(fw::testing::ModalCount(), 0);
}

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
    EventLoopTurns watch([this] { return PassRunning(); });
    watch.onTurn = [&] {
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
    // The show-all, at the delay timer's tick.
    clock.Advance(kDelayMs);
    ASSERT_TRUE(asked) << "no turn of the event loop during the show-all pass";
    EXPECT_FALSE(window->IsClosed()) << "the window closed inside the show-all";
    ASSERT_NO_FATAL_FAILURE(CloseAfterTheHiding());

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
    // event loop.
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
    EventLoopTurns watch([this] { return PassRunning(); });
    watch.onTurn = [&] {
        if (clicked) return;
        clicked = true;
        hiddenWhenClicked = QFileInfo::exists(scratch.FilePath(QLatin1Char('.') + NameOf(kRow)));
        QTest::mouseDClick(FoldersList().Viewport(), Qt::LeftButton, Qt::NoModifier,
                           FoldersList().CellBounds(kRow, 0).center());
        openedAtOnce = !opened.isEmpty();
    };
    // The show-all, at the delay timer's tick.
    clock.Advance(kDelayMs);
    ASSERT_FALSE(PassRunning());
    ASSERT_TRUE(clicked) << "no turn of the event loop during the show-all pass";
    ASSERT_TRUE(hiddenWhenClicked);
    EXPECT_FALSE(openedAtOnce);
    EXPECT_TRUE(opened.isEmpty()) << "opened at the end of the show-all, before its own tick";
    clock.Advance(kDelayMs);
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
        }, 60000);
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
    bool hurried = false;
    EventLoopTurns watch([this] { return PassRunning(); });
    watch.onTurn = [&] {
        // Once the hiding is well on its way, the show-all tick comes now.
        if (!hurried && CountHidden() >= kItems * 3 / 4) {
            hurried = true;
            Probe::DelayTimer(*window).SetPeriod(1);
        }
        if (Probe::DelayTimer(*window).Mode() == fw::Timer::ModeOff) tickDuringHiding = true;
    };
    EXPECT_FALSE(app->Quit());
    EXPECT_TRUE(tickDuringHiding);
    EXPECT_EQ(CountHidden(), kItems);
    EXPECT_EQ(Probe::DelayedAction(*window), 2);
    ASSERT_NO_FATAL_FAILURE(CloseAfterTheHiding());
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
    EventLoopTurns user([this] { return PassRunning(); });
    user.onTurn = [&] {
        if (shown || QFileInfo::exists(scratch.FilePath(NameOf(0)))) return;
        // The pass has hidden the first row: the user shows it and picks another one.
        SwitchButton().SetValue(true);
        shown = QFileInfo::exists(scratch.FilePath(NameOf(0)));
        FoldersList().SetListIndex(kItems / 2);
    };
    EXPECT_FALSE(app->Quit());
    ASSERT_TRUE(shown) << "the first row was never shown during the pass";
    EXPECT_EQ(CountHidden(), kItems);
    ASSERT_NO_FATAL_FAILURE(CloseAfterTheHiding());
    EXPECT_EQ(CountHidden(), kItems);
    EXPECT_TRUE(app->QuitRequested());
}

// A logout or a termination signal while the items are hidden at quit: once
// the quit's time is up, or a second signal comes, the rest of the hiding is
// skipped and the quit goes on to its end.
void MainWindowPassTest::CutTheHidingOfAnUnattendedQuit(const std::function<void(fw::testing::ManualClock&)>& cut) {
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
    ASSERT_NO_FATAL_FAILURE(CloseAfterTheHiding());
    EXPECT_TRUE(app->QuitRequested());
}

TEST_F(MainWindowPassTest, AnUnattendedQuitStopsHidingWhenItsTimeIsUp) {
    CutTheHidingOfAnUnattendedQuit(
        [](fw::testing::ManualClock& clock) { clock.Advance(fw::Application::kUnattendedWorkMs); });
}

TEST_F(MainWindowPassTest, ASecondSignalSkipsWhatIsLeftOfTheHiding) {
    CutTheHidingOfAnUnattendedQuit([this](fw::testing::ManualClock&) { EXPECT_FALSE(app->QuitUnattended()); });
}

// ---- Adding ----

TEST_F(MainWindowPassTest, DroppingManyItemsKeepsTimersPaintingAndInputGoing) {
    QStringList expected;
    for (int i = 0; i < 3; ++i) expected << AddItem(NameOf(i))->FolderTitle();
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    FoldersList().SetListIndex(0);
    QTest::qWait(50);
    const QList<QUrl> dropped = MakeFolders(QStringLiteral("Dropped"), kDropped, expected);

    bool dropping = false;
    ExpectLiveDuring("drop", [&] { return dropping; }, [&] { DropWhileFlagged(dropped, dropping); });
    // Every item listed in the order dropped, rows and records alike; the
    // last one is selected and saved with the rest.
    EXPECT_EQ(RowTitles(), expected);
    EXPECT_EQ(RecordTitles(), expected);
    EXPECT_EQ(FoldersList().ListIndex(), FoldersList().LastIndex());
    EXPECT_EQ(Probe::Current(*window), app->sf.back());
    ASSERT_NO_FATAL_FAILURE(WaitForSave());
    EXPECT_EQ(testsupport::SavedTitles(), expected);
}

TEST_F(MainWindowPassTest, WhatTheUserDoesDuringADropKeepsTheListAndTheCatalogInStep) {
    for (int i = 0; i < 3; ++i) AddItem(NameOf(i));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    FoldersList().SetListIndex(2);
    QTest::qWait(50);
    QStringList droppedNames;
    const QList<QUrl> dropped = MakeFolders(QStringLiteral("Dropped"), kDropped, droppedNames);

    bool dropping = false;
    int step = 0;
    EventLoopTurns watch([&] { return dropping; });
    watch.onTurn = [&] {
        if (step == 0) {
            // The second row is hidden with the switch.
            ClickRow(1);
            fw::testing::Click(SwitchButton());
        } else if (step == 1) {
            // The first row is removed.
            ClickRow(0);
            fw::testing::Click(RemoveButton());
        }
        ++step;
    };
    DropWhileFlagged(dropped, dropping);
    ASSERT_GE(step, 3) << "the drop was over before the user's steps";

    const QStringList expected = QStringList{NameOf(1), NameOf(2)} + droppedNames;
    EXPECT_EQ(RowTitles(), expected);
    EXPECT_EQ(RecordTitles(), expected);
    EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(QLatin1Char('.') + NameOf(1))));
    EXPECT_EQ(FoldersList().Cell(0, 1), MainWindowTexts::kListStatusInvisible());
    EXPECT_EQ(FoldersList().ListIndex(), FoldersList().LastIndex());
    ASSERT_NO_FATAL_FAILURE(WaitForSave());
    EXPECT_EQ(testsupport::SavedTitles(), expected);
}

// A batch tests its items against the list as it stood when it began, kept in
// step with what it adds; an item the user takes off the list meanwhile is no
// longer in it, and may come again later in the same batch.
TEST_F(MainWindowPassTest, AnItemRemovedDuringADropMayComeAgainInIt) {
    const QString again = AddItem(NameOf(0))->FolderTitle();
    QStringList expected{AddItem(NameOf(1))->FolderTitle()};
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    QList<QUrl> dropped = MakeFolders(QStringLiteral("Dropped"), kDropped, expected);
    dropped << QUrl::fromLocalFile(scratch.FilePath(again));
    expected << again;

    bool dropping = false;
    bool removed = false;
    EventLoopTurns watch([&] { return dropping; });
    watch.onTurn = [&] {
        if (removed) return;
        removed = true;
        ClickRow(0);
        fw::testing::Click(RemoveButton());
    };
    DropWhileFlagged(dropped, dropping);
    ASSERT_TRUE(removed) << "no turn of the event loop during the drop";
    EXPECT_EQ(fw::testing::ModalCount(), 0) << "the item was taken for one still listed";
    EXPECT_EQ(RowTitles(), expected);
    EXPECT_EQ(RecordTitles(), expected);
    ASSERT_NO_FATAL_FAILURE(WaitForSave());
    EXPECT_EQ(testsupport::SavedTitles(), expected);
}

// Drops kDropped items; at the first timer tick during the drop, three more
// come by a second drop or through the "+" button's dialog. They are added
// after the first drop's items, as one batch with them.
void MainWindowPassTest::ItemsComingDuringADrop(bool viaDialog) {
    QStringList expected{AddItem(NameOf(0))->FolderTitle()};
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const QList<QUrl> dropped = MakeFolders(QStringLiteral("Dropped"), kDropped, expected);
    QStringList laterNames;
    const QString laterFolder = QStringLiteral("later");
    const QList<QUrl> later = MakeFolders(QStringLiteral("Later"), 3, laterNames, laterFolder);

    bool dropping = false;
    bool asked = false;
    bool cameDuringTheDrop = false;
    bool listedAtOnce = false;
    EventLoopTurns watch([&] { return dropping; });
    watch.onTurn = [&] {
        if (asked) return;
        asked = true;
        if (viaDialog) {
            fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
                cameDuringTheDrop = dropping;
                testsupport::Choose(modal, scratch.FilePath(laterFolder), laterNames);
            });
            fw::testing::Click(AddButton());
        } else {
            cameDuringTheDrop = true;
            testsupport::Drop(FoldersList().Viewport(), later);
            listedAtOnce = RowTitles().contains(laterNames.front());
        }
    };
    DropWhileFlagged(dropped, dropping);
    ASSERT_TRUE(asked) << "no turn of the event loop during the drop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return FoldersList().ListCount() == int(expected.size()) + 3; }, 60000));
    EXPECT_TRUE(cameDuringTheDrop);
    EXPECT_FALSE(listedAtOnce) << "the second drop ran inside the first";
    expected += laterNames;
    EXPECT_EQ(RowTitles(), expected);
    EXPECT_EQ(RecordTitles(), expected);
    EXPECT_EQ(FoldersList().ListIndex(), FoldersList().LastIndex());
    ASSERT_NO_FATAL_FAILURE(WaitForSave());
    EXPECT_EQ(testsupport::SavedTitles(), expected);
    EXPECT_EQ(window->cfm, nullptr);
}

TEST_F(MainWindowPassTest, ASecondDropDuringADropIsAddedAfterIt) { ItemsComingDuringADrop(false); }

TEST_F(MainWindowPassTest, ItemsChosenInTheDialogDuringADropAreAddedAfterIt) { ItemsComingDuringADrop(true); }

TEST_F(MainWindowPassTest, AQuitDuringADropWaitsForItsEndAndHidesTheNewItemsToo) {
    QStringList expected{AddItem(NameOf(0))->FolderTitle()};
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const QList<QUrl> dropped = MakeFolders(QStringLiteral("Dropped"), kDropped, expected);

    bool dropping = false;
    bool asked = false;
    bool refused = false;
    int listedWhenAsked = -1;
    EventLoopTurns watch([&] { return dropping; });
    watch.onTurn = [&] {
        if (asked || FoldersList().ListCount() < 3) return;
        asked = true;
        listedWhenAsked = FoldersList().ListCount();
        refused = !app->Quit();
    };
    DropWhileFlagged(dropped, dropping);
    ASSERT_TRUE(asked) << "no turn of the event loop during the drop";
    EXPECT_TRUE(refused);
    EXPECT_LT(listedWhenAsked, int(expected.size()));
    EXPECT_FALSE(window->IsClosed()) << "the window closed inside the drop";
    ASSERT_NO_FATAL_FAILURE(CloseAfterTheHiding());
    // The quit as always, after the drop: every item hidden, the new ones
    // too, and the whole list saved.
    for (const QString& name : expected)
        EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(QLatin1Char('.') + name))) << name.toStdString();
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_EQ(testsupport::SavedTitles(), expected);
}

// A logout or a termination signal during a drop: the batch goes on while
// the quit waits for it, until the quit's time is up or a second signal
// comes. Then the rest of the drop is left out, and the quit runs on to its
// end and saves what was added; the batch starts no save of its own.
void MainWindowPassTest::CutADropByAnUnattendedQuit(const std::function<void()>& cut) {
    QStringList expected{AddItem(NameOf(0))->FolderTitle()};
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    app->Launched = true;  // as the launch leaves it: the quit saves
    QStringList droppedNames;
    const QList<QUrl> dropped = MakeFolders(QStringLiteral("Dropped"), kDropped, droppedNames);

    bool dropping = false;
    bool deferred = false;
    int listedAtTheSignal = -1;
    int listedAtTheCut = -1;
    EventLoopTurns watch([&] { return dropping; });
    watch.onTurn = [&] {
        if (listedAtTheSignal < 0) {
            listedAtTheSignal = FoldersList().ListCount();
            deferred = !app->QuitUnattended();
        } else if (listedAtTheCut < 0 && FoldersList().ListCount() > listedAtTheSignal) {
            listedAtTheCut = FoldersList().ListCount();
            cut();
        }
    };
    ASSERT_FALSE(Probe::Save(*window));
    DropWhileFlagged(dropped, dropping);
    ASSERT_GT(listedAtTheCut, 0) << "the drop ended before the quit's time was up";
    EXPECT_TRUE(deferred) << "the quit did not wait for the drop";
    // The quit saves what was added: a save of the batch's own would only
    // hold up its close, which waits for a running one.
    EXPECT_FALSE(Probe::Save(*window)) << "the batch cut by the quit started a save";
    ASSERT_LT(listedAtTheCut, int(expected.size()) + kDropped);
    expected += droppedNames.mid(0, listedAtTheCut - int(expected.size()));
    EXPECT_EQ(RowTitles(), expected) << "the drop went on after the quit's time was up";
    EXPECT_EQ(RecordTitles(), expected);
    EXPECT_EQ(fw::testing::ModalCount(), 0);

    ASSERT_NO_FATAL_FAILURE(CloseAfterTheHiding());
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_EQ(testsupport::SavedTitles(), expected);
    // The items left out are where they were, as they were.
    for (const QString& name : droppedNames.mid(listedAtTheCut - 1))
        EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(name))) << name.toStdString();
}

TEST_F(MainWindowPassTest, AnUnattendedQuitStopsAddingADropWhenItsTimeIsUp) {
    CutADropByAnUnattendedQuit([this] { clock.Advance(fw::Application::kUnattendedWorkMs); });
}

TEST_F(MainWindowPassTest, ASecondSignalLeavesOutWhatIsLeftOfADrop) {
    CutADropByAnUnattendedQuit([this] { EXPECT_FALSE(app->QuitUnattended()); });
}

// Items chosen in the open dialog or dropped on the list come to the window
// from the event loop. A close, a quit or a logout handled in the same turn,
// before they have come (the program stopped a moment while the user clicked
// Open and then the close box), waits for them: they are listed and saved.
void MainWindowPassTest::EndInTheTurnTheItemsCameIn(bool viaDialog) {
    const struct {
        const char* name;
        std::function<void(MainWindowPassTest&)> end;
    } ends[] = {
        {"the close box", [](MainWindowPassTest& t) { t.window->Widget()->close(); }},
        {"a quit", [](MainWindowPassTest& t) { EXPECT_FALSE(t.app->Quit()) << "the quit did not wait"; }},
        {"a logout", [](MainWindowPassTest& t) { EXPECT_FALSE(t.app->QuitUnattended()) << "the quit did not wait"; }},
    };
    int round = 0;
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        if (round++ > 0) {
            window.reset();
            fw::testing::KillAllThreads();
            app.reset();
            app = std::make_unique<App>();
        }
        QStringList expected{AddItem(NameOf(round))->FolderTitle()};
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        app->Launched = true;  // as the launch leaves it: the quit saves
        QStringList names;
        const QList<QUrl> urls = MakeFolders(QStringLiteral("Came %1").arg(round), 3, names);
        int listedAtTheEnd = -1;
        bool closedAtOnce = false;
        const auto end = [&] {
            listedAtTheEnd = FoldersList().ListCount();
            e.end(*this);
            closedAtOnce = window->IsClosed();
        };
        ASSERT_NO_FATAL_FAILURE(SendOnTheirWay(viaDialog, names, urls, end));
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->QuitRequested(); }, 60000)) << "the window never closed";
        EXPECT_EQ(listedAtTheEnd, 1) << "the items came before the end: nothing to wait for";
        EXPECT_FALSE(closedAtOnce) << "the window closed before the items had come";
        EXPECT_TRUE(window->IsClosed());
        expected += names;
        const std::string listed = expected.join(u'|').toStdString();
        EXPECT_EQ(RecordTitles().join(u'|').toStdString(), listed);
        EXPECT_EQ(testsupport::SavedTitles().join(u'|').toStdString(), listed) << "the items were lost to the close";
        EXPECT_EQ(fw::testing::ModalCount(), viaDialog ? 1 : 0) << "something was asked on the way";
        fw::testing::ResetModalCount();
    }
}

TEST_F(MainWindowPassTest, ItemsChosenJustBeforeACloseAreListedAndSaved) { EndInTheTurnTheItemsCameIn(true); }

TEST_F(MainWindowPassTest, ItemsDroppedJustBeforeACloseAreListedAndSaved) { EndInTheTurnTheItemsCameIn(false); }

// With the hiding at quit on, the quit has hidden every item and left the
// window's own close to the delay timer, half a second later. Items chosen
// in the open dialog or dropped on the list meanwhile come to the window
// from the event loop; the close's tick that comes before them waits for
// their batch and comes again after it, so they are listed and saved, and
// the quit ends.
void MainWindowPassTest::ItemsComingAsTheCloseTicks(bool viaDialog) {
    QStringList expected{AddItem(NameOf(0))->FolderTitle()};
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    app->Launched = true;  // as the launch leaves it: the quit saves
    EXPECT_FALSE(app->Quit()) << "the quit did not wait for the hiding";
    ASSERT_EQ(Probe::DelayedAction(*window), 2) << "the close was not left to the delay timer";
    ASSERT_TRUE(QFileInfo::exists(scratch.FilePath(QLatin1Char('.') + NameOf(0))));
    QStringList names;
    const QList<QUrl> urls = MakeFolders(QStringLiteral("Came"), 3, names);
    bool closedAtTheTick = true;
    ASSERT_NO_FATAL_FAILURE(SendOnTheirWay(viaDialog, names, urls, [&] {
        clock.Advance(kDelayMs);
        closedAtTheTick = window->IsClosed();
    }));
    EXPECT_FALSE(closedAtTheTick) << "the window closed before the items had come";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->IsClosed() || Probe::DelayTimer(*window).Mode() != fw::Timer::ModeOff; }, 60000));
    ASSERT_FALSE(window->IsClosed()) << "the items were lost to the close";
    EXPECT_EQ(RowTitles(), expected + names);
    // The tick again, after their batch: the window's own close, and the quit.
    clock.Advance(kDelayMs);
    EXPECT_TRUE(window->IsClosed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->QuitRequested(); }, 60000));
    expected += names;
    EXPECT_EQ(RecordTitles(), expected);
    EXPECT_EQ(testsupport::SavedTitles(), expected);
    EXPECT_EQ(fw::testing::ModalCount(), viaDialog ? 1 : 0) << "something was asked on the way";
}

TEST_F(MainWindowPassTest, ItemsChosenAsTheCloseAfterTheHidingTicksAreListedAndSaved) {
    ItemsComingAsTheCloseTicks(true);
}

TEST_F(MainWindowPassTest, ItemsDroppedAsTheCloseAfterTheHidingTicksAreListedAndSaved) {
    ItemsComingAsTheCloseTicks(false);
}

TEST_F(MainWindowPassTest, TheShowAllOfTheLaunchWaitsForADropUnderWay) {
    for (int i = 0; i < 3; ++i) AddItem(NameOf(i), true, true);
    app->AllVisibleAtOpen = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_EQ(Probe::DelayedAction(*window), 1);
    QStringList droppedNames;
    const QList<QUrl> dropped = MakeFolders(QStringLiteral("Dropped"), kDropped, droppedNames);

    bool dropping = false;
    bool tickDuringDrop = false;
    bool hurried = false;
    EventLoopTurns watch([&] { return dropping; });
    watch.onTurn = [&] {
        // The show-all's tick comes now, in the middle of the drop.
        fw::Timer& delay = Probe::DelayTimer(*window);
        if (!hurried) {
            hurried = true;
            delay.SetPeriod(1);
        }
        if (delay.Mode() == fw::Timer::ModeOff) tickDuringDrop = true;
    };
    DropWhileFlagged(dropped, dropping);
    ASSERT_TRUE(tickDuringDrop);
    EXPECT_EQ(CountShown(), 0) << "items were shown inside the drop";
    // The tick comes again once the drop is over.
    clock.Advance(kDelayMs);
    EXPECT_EQ(CountShown(), 3) << "the show-all was lost";
    EXPECT_EQ(Probe::DelayedAction(*window), 0);
    EXPECT_EQ(FoldersList().ListCount(), 3 + kDropped);
}

TEST_F(MainWindowPassTest, ItemsDroppedDuringShowAllAreAddedAtItsEnd) {
    AddItems(true);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    QStringList droppedNames;
    const QList<QUrl> dropped = MakeFolders(QStringLiteral("Dropped"), 3, droppedNames);
    bool asked = false;
    bool listedAtOnce = false;
    EventLoopTurns watch([this] { return PassRunning(); });
    watch.onTurn = [&] {
        if (asked) return;
        asked = true;
        testsupport::Drop(FoldersList().Viewport(), dropped);
        listedAtOnce = FoldersList().ListCount() != kItems;
    };
    Probe::ShowFolders(*window);
    ASSERT_TRUE(asked) << "no turn of the event loop during the pass";
    EXPECT_FALSE(listedAtOnce) << "the drop was added inside the pass";
    EXPECT_EQ(CountShown(), kItems);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FoldersList().ListCount() == kItems + 3; }, 60000));
    EXPECT_EQ(RowTitles().mid(kItems), droppedNames);
    EXPECT_EQ(RecordTitles(), RowTitles());
    EXPECT_EQ(FoldersList().ListIndex(), FoldersList().LastIndex());
}

// ---- Filling the list again ----

TEST_F(MainWindowPassTest, FillingTheListOnScreenKeepsTheWindowGoingAndTheRowsInStep) {
    AddItems(false);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    FoldersList().SetListIndex(5);
    QTest::qWait(50);

    bool filling = false;
    bool removed = false;
    EventLoopTurns watch([&] { return filling; });
    EventCounter paints(FoldersList().Viewport(), QEvent::Paint, [&] { return filling; });
    watch.onTurn = [&] {
        if (removed || FoldersList().ListCount() < 3) return;
        // A row already filled in is selected and removed.
        ClickRow(1);
        fw::testing::Click(RemoveButton());
        removed = true;
    };
    filling = true;
    watch.Mark();
    Probe::UpdateList(*window);
    watch.Mark();
    filling = false;

    EXPECT_GT(paints.count, 0) << "the list never repainted during the fill";
    ASSERT_TRUE(removed) << "no turn of the event loop during the fill";
    EXPECT_LE(watch.longestGapMs, kLongestWithoutATurnMs) << "the fill held the event loop for " << watch.longestGapMs << " ms";
    QStringList expected;
    for (int i = 0; i < kItems; ++i) {
        if (i != 1) expected << NameOf(i);
    }
    EXPECT_EQ(RowTitles(), expected);
    EXPECT_EQ(RecordTitles(), expected);
    EXPECT_EQ(FoldersList().ListIndex(), 0);
    EXPECT_EQ(Probe::Current(*window), app->sf.front());
}

}  // namespace
