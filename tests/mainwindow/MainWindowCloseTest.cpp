#include "support/MainWindowFixture.h"

#include "controls/ButtonList.h"
#include "controls/FolderDescription.h"
#include "framework/core/CriticalSection.h"
#include "framework/core/Timer.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/MenuDispatch.h"
#include "framework/ui/Testing.h"
#include "mainwindow/SaveThread.h"
#include "platform/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return Probe::DelayedAction(*window) == 0; }, 3000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return Closed(window); }, 3000));
    EXPECT_TRUE(Probe::Kill(*window));
    EXPECT_FALSE(Probe::AppQuit(*window));
    EXPECT_EQ(Probe::DelayedAction(*window), 0);
    EXPECT_EQ(app->MainWin(), nullptr);
    EXPECT_TRUE(app->QuitRequested());  // the window's own close quit again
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return Closed(window); }, 3000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.isEmpty(); }, 5000));
    const QString shown = texts.join(u'\n');
    EXPECT_TRUE(shown.contains(QStringLiteral("The list of items could not be saved: "))) << shown.toStdString();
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
