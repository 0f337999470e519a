#include "support/MainWindowFixture.h"

#include "controls/ButtonList.h"
#include "controls/FolderDescription.h"
#include "framework/core/CriticalSection.h"
#include "framework/core/Testing.h"
#include "framework/core/Timer.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/MenuDispatch.h"
#include "framework/ui/Testing.h"
#include "mainwindow/SaveThread.h"
#include "model/AppSettings.h"
#include "model/FoldersCatalog.h"
#include "platform/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <functional>

namespace {

bool Closed(const std::shared_ptr<MainWindow>& w) { return w->IsClosed(); }

}  // namespace

TEST_F(MainWindowTest, TheFirstActivationArmsShowAllOnceAndClearsTheInternalCall) {
    AddItem(QStringLiteral("Projects"), true, true);
    app->AllVisibleAtOpen = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    EXPECT_TRUE(Probe::FirstOpen(*window));
    EXPECT_FALSE(app->InternalCall);
    EXPECT_EQ(Probe::CursorTimer(*window).Mode(), fw::Timer::ModeMultiple);
    EXPECT_TRUE(InfoTriangle().Enabled());
    // The tick shows all items and clears the action.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Probe::DelayedAction(*window) == 0; }, 60000));
    EXPECT_EQ(Probe::DelayTimer(*window).Mode(), fw::Timer::ModeOff);
    EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(QStringLiteral("Projects"))));

    // Another window in front, then back: not armed again.
    auto other = std::make_shared<RecordingMenuWindow>(QStringLiteral("Other"));
    ASSERT_NO_FATAL_FAILURE(ShowActive(*other));
    EXPECT_EQ(Probe::CursorTimer(*window).Mode(), fw::Timer::ModeOff);
    EXPECT_FALSE(InfoTriangle().Enabled());
    other->Close();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    EXPECT_EQ(Probe::DelayedAction(*window), 0);
    EXPECT_EQ(Probe::CursorTimer(*window).Mode(), fw::Timer::ModeMultiple);
    EXPECT_TRUE(InfoTriangle().Enabled());
}

TEST_F(MainWindowTest, TheFileMenuFollowsTheCurrentItem) {
    AddItem(QStringLiteral("Shown"));
    AddItem(QStringLiteral("Kept"), true, true);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const auto enabled = [](const char* name) { return theMainMenu().Find(QString::fromLatin1(name))->Enabled(); };
    const struct {
        int row;
        bool reveal;
        bool info;
    } cases[] = {{0, true, true}, {1, false, true}, {-1, false, false}};
    for (const auto& c : cases) {
        FoldersList().SetListIndex(c.row);
        Pass();
        EXPECT_EQ(enabled("MENUFileReveal"), c.reveal) << c.row;
        EXPECT_EQ(enabled("MENUFileGetInfo"), c.info) << c.row;
        EXPECT_EQ(enabled("MenuFileUpdateInfo"), c.info) << c.row;
    }
}

TEST_F(MainWindowTest, ClosingHandsTheWindowsStateToTheApplicationAndQuits) {
    AddItem(QStringLiteral("One"));
    AddItem(QStringLiteral("Two"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    FoldersList().SetListIndex(1);
    window->SetBounds(140, 160, 700, 520);
    InfoTriangle().SetValue(true);
    Probe::Inited(*window) = false;  // the box alone, without the new-password sheet
    RequirePasswordcheckbox().SetValue(true);
    window->Close();
    EXPECT_TRUE(window->IsClosed());
    EXPECT_EQ(app->SelectedItem, 1);
    EXPECT_EQ(app->winLeft, 140);
    EXPECT_EQ(app->winTop, 160);
    EXPECT_EQ(app->winWidth, 700);
    EXPECT_EQ(app->winHeight, 520);
    EXPECT_TRUE(app->RequirePassword);
    EXPECT_TRUE(app->InfoTriangleValue);
    EXPECT_EQ(app->MainWin(), nullptr);
    EXPECT_FALSE(Probe::AppQuit(*window));
    EXPECT_TRUE(app->QuitRequested());  // closing the window quits
}

TEST_F(MainWindowTest, WhereTheDesktopPlacesTheWindowItsStoredPlaceIsKeptAndItsSizeStored) {
    // Where the window stood on a desktop that let the program place it.
    app->winLeft = 3000;
    app->winTop = -40;
    fw::testing::WaylandOverride wayland(true);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // What the window reports is only what was last asked of it.
    window->SetBounds(0, 0, 700, 520);
    window->Close();
    EXPECT_EQ(app->winLeft, 3000);
    EXPECT_EQ(app->winTop, -40);
    EXPECT_EQ(app->winWidth, 700);
    EXPECT_EQ(app->winHeight, 520);
}

TEST_F(MainWindowTest, WhereTheDesktopLeavesTheWindowInactiveTheLaunchShowsTheItemsOnceItIsOnTheScreen) {
    AddItem(QStringLiteral("Projects"), true, true);
    app->AllVisibleAtOpen = true;
    fw::testing::WaylandOverride wayland(true);
    ASSERT_NO_FATAL_FAILURE(OpenWindow(false));
    // The window never hears of an activation, as under a compositor that
    // doesn't trust the launch or has no keyboard.
    class NoActivation : public QObject {
        bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::WindowActivate; }
    } noActivation;
    window->Widget()->installEventFilter(&noActivation);
    app->InternalCall = true;
    window->Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsFramed(); }, 60000));
    EXPECT_TRUE(Probe::FirstOpen(*window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(scratch.FilePath(QStringLiteral("Projects"))); }, 60000))
        << "the launch's show-all waits for a focus that doesn't come";
    window->Widget()->removeEventFilter(&noActivation);
}

TEST_F(MainWindowTest, FileCloseQuitsTheApplication) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    QTest::keyClick(window->Widget(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(window->IsClosed());
    EXPECT_TRUE(Probe::AppQuit(*window));
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_EQ(app->MainWin(), nullptr);
}

TEST_F(MainWindowTest, HideAllAtQuitRefusesThenClosesItselfHalfASecondLater) {
    AddItem(QStringLiteral("One"));
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    EXPECT_FALSE(app->Quit());  // refused: the items are hidden first
    EXPECT_FALSE(window->IsClosed());
    EXPECT_EQ(Probe::DelayedAction(*window), 2);
    EXPECT_EQ(Probe::DelayTimer(*window).Mode(), fw::Timer::ModeSingle);
    EXPECT_NE(app->MainWin(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Closed(window); }, 60000));
    EXPECT_TRUE(Probe::Kill(*window));
    EXPECT_FALSE(Probe::AppQuit(*window));
    EXPECT_EQ(Probe::DelayedAction(*window), 0);
    EXPECT_EQ(app->MainWin(), nullptr);
    EXPECT_TRUE(app->QuitRequested());  // the window's own close quit again
}

TEST_F(MainWindowTest, AFirstActivationDuringTheQuitsLastHalfSecondNeitherShowsTheItemsNorStopsTheQuit) {
    AddItem(QStringLiteral("One"));
    app->AllVisibleAtOpen = true;
    app->AllInvisibleAtQuit = true;
    // A quit (a signal at launch) before the desktop has activated the window.
    ASSERT_NO_FATAL_FAILURE(OpenWindow(false));
    EXPECT_FALSE(app->Quit());
    ASSERT_EQ(Probe::DelayedAction(*window), 2);
    ASSERT_TRUE(QFileInfo::exists(scratch.FilePath(QStringLiteral(".One"))));
    app->InternalCall = true;
    ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    EXPECT_TRUE(Probe::FirstOpen(*window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Closed(window); }, 60000)) << "the launch's show-all took the close's turn";
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(QStringLiteral(".One"))));
    EXPECT_FALSE(QFileInfo::exists(scratch.FilePath(QStringLiteral("One"))));
}

TEST_F(MainWindowTest, ADoubleClickWhileClosingAfterHidingAllShowsNothing) {
    AddItem(QStringLiteral("One"));
    app->AllInvisibleAtQuit = true;
    app->ShowOnDoubleClick = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    FoldersList().SetListIndex(0);
    EXPECT_FALSE(app->Quit());
    ASSERT_EQ(Probe::DelayedAction(*window), 2);
    ASSERT_TRUE(QFileInfo::exists(scratch.FilePath(QStringLiteral(".One"))));
    QTest::mouseDClick(FoldersList().Viewport(), Qt::LeftButton, Qt::NoModifier,
                       FoldersList().CellBounds(0, 0).center());
    EXPECT_EQ(Probe::DelayedAction(*window), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Closed(window); }, 60000));
    EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(QStringLiteral(".One")))) << "still hidden when the program ends";
    EXPECT_FALSE(QFileInfo::exists(scratch.FilePath(QStringLiteral("One"))));
}

TEST_F(MainWindowTest, AClickOnTheEmptyPartOfTheListKeepsTheCurrentItem) {
    AddItem(QStringLiteral("One"));
    AddItem(QStringLiteral("Two"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    fw::testing::Click(FoldersList().Viewport(), FoldersList().CellBounds(1, 0).center());
    ASSERT_EQ(FoldersList().ListIndex(), 1);
    ASSERT_EQ(Probe::Current(*window), app->sf[1]);
    const QPoint below(20, FoldersList().Viewport()->height() - 5);
    ASSERT_LT(FoldersList().RowFromXY(below.x(), below.y()), 0);
    fw::testing::Click(FoldersList().Viewport(), below);
    EXPECT_EQ(FoldersList().ListIndex(), 1);
    EXPECT_EQ(Probe::Current(*window), app->sf[1]);
    EXPECT_TRUE(foldericon().Visible());
}

TEST_F(MainWindowTest, AFailedSaveIsToldInWordsAndFreesTheList) {
    AddItem(QStringLiteral("One"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // A file where the catalog's folders should be.
    const QString maker = plat::Xdg::DataHome() + QStringLiteral("/Dranul");
    ASSERT_TRUE(QDir(maker).removeRecursively());
    QFile blocker(maker);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QStringList texts;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        texts = modal.Texts();
        EXPECT_TRUE(modal.Click(QStringLiteral("OK")));
    });
    Probe::Saveit(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.isEmpty(); }, 60000));
    const QString shown = texts.join(u'\n');
    EXPECT_TRUE(shown.contains(AppSettings::kListNotSaved().arg(QString()))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Exception"))) << shown.toStdString();
    EXPECT_EQ(Probe::Save(*window), nullptr);
    EXPECT_FALSE(Probe::Busy(*window).IsHeld());
    QFile::remove(maker);
}

TEST_F(MainWindowTest, ARefusedLaunchClosesWithoutTouchingTheApplication) {
    AddItem(QStringLiteral("One"));
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow(false));
    app->Kill = true;
    app->SelectedItem = 7;
    window->Close();
    EXPECT_TRUE(window->IsClosed());
    EXPECT_EQ(Probe::DelayedAction(*window), 0);  // nothing hidden, nothing delayed
    EXPECT_EQ(app->SelectedItem, 7);
    EXPECT_EQ(app->MainWin(), window);
    EXPECT_FALSE(app->QuitRequested());
}

// A logout or a termination signal: nobody is there to answer. Every item
// that can be hidden is, those that can't stay as they are with the reason
// in the log, and the quit runs on to its end: the selected row fails
// through the switch (and again at the pass's last switch step), the others
// one by one. The hiding has the quit's whole time for it, on the program's
// clock: here it is nearly up when the pass first gives way.
TEST_F(MainWindowTest, AnUnattendedQuitHidesWhatItCanAndAsksNothing) {
    fw::testing::ManualClock clock;
    // Every yield of the pass gives the event loop its turn.
    clock.SetWorkPerYield(10);
    // Each item gone from disk has a folder of its own: an item made beside
    // it could take its number on disk and pass for it moved.
    const QString selectedGone = QStringLiteral("Away/Selected");
    const QString otherGone = QStringLiteral("Elsewhere/Other");
    const QString longName(255, QLatin1Char('n'));
    AddItem(selectedGone);
    AddItem(QStringLiteral("Kept"));
    AddItem(longName);
    AddItem(otherGone);
    AddItem(QStringLiteral("Last"));
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    app->Launched = true;  // as the launch leaves it: the quit saves
    FoldersList().SetListIndex(0);
    for (const QString& gone : {selectedGone, otherGone}) ASSERT_TRUE(QDir(scratch.FilePath(gone)).removeRecursively());
    fw::testing::ResetModalCount();
    bool nearlyUp = false;
    QTimer::singleShot(0, [&] {
        nearlyUp = true;
        clock.Advance(fw::Application::kUnattendedWorkMs - 100);
    });

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(app->QuitUnattended());  // refused: the window closes itself after the hiding
    const QString logged = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(nearlyUp) << "the pass never gave way";
    EXPECT_EQ(fw::testing::ModalCount(), 0) << "a dialog waited for an answer";
    for (const QString& hidden : {QStringLiteral("Kept"), QStringLiteral("Last")})
        EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(QLatin1Char('.') + hidden))) << hidden.toStdString();
    EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(longName)));
    for (const QString& failed : {selectedGone, otherGone, longName})
        EXPECT_TRUE(logged.contains(scratch.FilePath(failed) + QStringLiteral(": "))) << logged.toStdString();

    // The window's own close, half a second later.
    clock.Advance(500);
    ASSERT_TRUE(Closed(window));
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_EQ(fw::testing::ModalCount(), 0);
    EXPECT_TRUE(FoldersManagement::GetFolderInfoCatalog()->Exists()) << "the list was not saved";
}

// A hide error the user left open while the launch showed every item: the
// signal must not wait for it. It closes unanswered, the showing stops
// there (nobody is left to see the items), and the quit hides every item
// and ends.
TEST_F(MainWindowTest, AnUnattendedQuitClosesAHideErrorLeftOpenAndRunsToItsEnd) {
    // Each item gone from disk has a folder of its own: an item made beside
    // it could take its number on disk and pass for it moved.
    const auto addGone = [this](const QString& folder, const QString& name) {
        const QString path = scratch.FilePath(folder + QStringLiteral("/.") + name);
        ASSERT_TRUE(QDir().mkpath(path));
        app->sf.push_back(std::make_shared<Veilnest>(fw::FolderItem::FromPath(path)));
    };
    AddItem(QStringLiteral("Alpha"), true, true);
    ASSERT_NO_FATAL_FAILURE(addGone(QStringLiteral("Away"), QStringLiteral("Gone")));
    // Showing it would fail too, and say so in the log.
    ASSERT_NO_FATAL_FAILURE(addGone(QStringLiteral("Elsewhere"), QStringLiteral("Later")));
    AddItem(QStringLiteral("Omega"), true, true);
    app->AllVisibleAtOpen = true;
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    for (const char* folder : {"Away", "Elsewhere"})
        ASSERT_TRUE(QDir(scratch.FilePath(QLatin1String(folder))).removeRecursively());
    fw::testing::ResetModalCount();
    bool deferred = false;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        EXPECT_TRUE(modal.Texts().join(u' ').contains(QStringLiteral("Gone")));
        deferred = !app->QuitUnattended();
    });
    ::testing::internal::CaptureStderr();
    const bool closed = QTest::qWaitFor([&] { return Closed(window); }, 60000);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(deferred) << "the quit did not wait for the showing to stop";
    EXPECT_EQ(fw::testing::ModalCount(), 1);
    EXPECT_EQ(logged.find("Later"), std::string::npos) << "the showing went on after the signal\n" << logged;
    EXPECT_TRUE(app->QuitRequested());
    for (const char* name : {"Alpha", "Omega"}) {
        EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(QStringLiteral(".%1").arg(QLatin1String(name))))) << name;
    }
}

// The user quit, a hide error waits for an answer, and the user is gone: the
// logout's signal closes the question and the quit goes on without asking.
TEST_F(MainWindowTest, ASignalDuringAQuitThatWaitsForAnAnswerLetsItGoOn) {
    AddItem(QStringLiteral("Selected"));
    AddItem(QStringLiteral("Away/Gone"));
    AddItem(QStringLiteral("Later/Gone too"));
    AddItem(QStringLiteral("Last"));
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    for (const char* folder : {"Away", "Later"})
        ASSERT_TRUE(QDir(scratch.FilePath(QLatin1String(folder))).removeRecursively());
    fw::testing::ResetModalCount();
    bool signalRefused = false;
    fw::testing::AnswerNextModal([&](fw::testing::Modal&) { signalRefused = !app->QuitUnattended(); });
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(app->Quit());
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(signalRefused) << "the quit under way was not left to finish";
    EXPECT_EQ(fw::testing::ModalCount(), 1);
    EXPECT_NE(logged.find("Gone too"), std::string::npos) << logged;
    EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(QStringLiteral(".Last"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Closed(window); }, 60000));
    EXPECT_TRUE(app->QuitRequested());
}

namespace {

// Whether the application counted its quit as under way at each step of a
// close with hiding at quit: while the window hides the items (asked inside
// the message about an item that can't be hidden), while its own close
// waits, and once it has closed.
void ExpectQuitUnderWayThroughout(App& app, MainWindow& window, const testsupport::ScratchFolder& scratch,
                                  const std::function<void()>& begin) {
    EXPECT_FALSE(app.QuitUnderWay());
    ASSERT_TRUE(QDir(scratch.FilePath(QStringLiteral("Away"))).removeRecursively());
    bool whileHiding = false;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        whileHiding = app.QuitUnderWay();
        modal.Click(QStringLiteral("OK"));
    });
    begin();
    EXPECT_TRUE(whileHiding);
    EXPECT_TRUE(app.QuitUnderWay()) << "while the window's own close waits";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.IsClosed(); }, 60000));
    EXPECT_TRUE(app.QuitUnderWay());
}

}  // namespace

TEST_F(MainWindowTest, TheQuitIsUnderWayFromItsFirstStep) {
    AddItem(QStringLiteral("Selected"));
    AddItem(QStringLiteral("Away/Gone"));
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ExpectQuitUnderWayThroughout(*app, *window, scratch, [this] { EXPECT_FALSE(app->Quit()); });
}

TEST_F(MainWindowTest, TheQuitIsUnderWayFromTheCloseBoxOn) {
    AddItem(QStringLiteral("Selected"));
    AddItem(QStringLiteral("Away/Gone"));
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ExpectQuitUnderWayThroughout(*app, *window, scratch, [this] { window->Widget()->close(); });
}
