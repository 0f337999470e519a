#include "support/MainWindowFixture.h"

#include "framework/core/CriticalSection.h"
#include "framework/core/ReleaseLater.h"
#include "framework/core/Testing.h"
#include "framework/core/Thread.h"
#include "framework/core/Yield.h"
#include "mainwindow/SaveThread.h"
#include "model/DranulPrefs.h"
#include "model/FoldersCatalog.h"

#include <QEvent>
#include <QFileInfo>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace {

// Saving the list in the background while the user quits or everything is
// hidden, in a HOME of its own so no catalog of another test is on disk.
class MainWindowSaveTest : public MainWindowTest {
protected:
    static QString CatalogPath() { return FoldersManagement::GetFolderInfoCatalog()->NativePath(); }

    static QStringList StoredTitles() {
        DranulPrefs store(fw::FolderItem(CatalogPath()), QStringLiteral("520"));
        QStringList titles;
        const qint32 count = store.getIntValue(QStringLiteral("KeyHowManyFolders"));
        for (qint32 n = 1; n <= count; ++n) {
            titles << QString::fromLatin1(store.getStrValue(QStringLiteral("KeyFolderTitle%1").arg(n)));
        }
        return titles;
    }

    testsupport::TemporaryHome home;
};

// Calls a function when the watched widget is hidden, as closing a window does.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(std::function<void()> onHide) : mOnHide(std::move(onHide)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) mOnHide();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> mOnHide;
};

}  // namespace

TEST_F(MainWindowSaveTest, AQuitDuringASaveWaitsForItAndOnlyThenCloses) {
    const struct {
        const char* name;
        bool lockHeldElsewhere;  // the save waits for Busy; otherwise it has not run at all yet
    } cases[] = {{"save not yet run", false}, {"save waiting for the lock", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryHome caseHome;
        app.reset();  // one application at a time
        app = std::make_unique<App>();
        AddItem(QStringLiteral("Letters"));
        AddItem(QStringLiteral("Photos"));
        ASSERT_NO_FATAL_FAILURE(OpenWindow());

        std::shared_ptr<fw::Thread> holder;
        // Held until the quit has begun to wait, however slow the machine is.
        bool release = false;
        if (c.lockHeldElsewhere) {
            MainWindow* w = window.get();
            holder = std::make_shared<fw::Thread>([w, &release] {
                const fw::CriticalSectionGuard hold(Probe::Busy(*w));
                fw::WaitUntil([&release] { return release; });
            });
            holder->Start();
            ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
            ASSERT_TRUE(Probe::Busy(*window).IsHeld());
        }
        Probe::Saveit(*window);
        const std::shared_ptr<SaveThread> saver = Probe::Save(*window);
        ASSERT_NE(saver, nullptr);
        if (c.lockHeldElsewhere) {
            ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
        }
        ASSERT_TRUE(saver->IsRunning());
        ASSERT_FALSE(QFile::exists(CatalogPath()));

        bool hidden = false;
        bool saveRunningAtClose = true;
        HideWatcher watcher([&] {
            hidden = true;
            saveRunningAtClose = saver->IsRunning();
        });
        window->Widget()->installEventFilter(&watcher);
        // Owned by the case: a timer left over from the case before (whose
        // quit did not wait) would write into that case's gone `release`.
        QTimer releaser;
        releaser.setSingleShot(true);
        QObject::connect(&releaser, &QTimer::timeout, [&release] { release = true; });
        releaser.start(100);
        QTest::keyClick(window->Widget(), Qt::Key_Q, Qt::ControlModifier);

        EXPECT_TRUE(app->QuitRequested());
        EXPECT_TRUE(window->IsClosed());
        EXPECT_TRUE(hidden);
        EXPECT_FALSE(saveRunningAtClose) << "the window closed before the save had ended";
        EXPECT_EQ(saver->Priority(), 10);
        EXPECT_FALSE(saver->IsRunning());
        if (holder) {
            EXPECT_FALSE(holder->IsRunning());
        }
        EXPECT_EQ(Probe::Save(*window), nullptr);
        EXPECT_FALSE(Probe::Busy(*window).IsHeld());
        EXPECT_EQ(StoredTitles(), QStringList({"Letters", "Photos"}));

        window->Widget()->removeEventFilter(&watcher);
        window.reset();
        app.reset();
    }
}

TEST_F(MainWindowSaveTest, HidingAllWaitsUntilTheSaveHasLeftTheLock) {
    AddItem(QStringLiteral("One"));
    AddItem(QStringLiteral("Two"));
    AddItem(QStringLiteral("Three"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // Every yield switches, so the save gives way after each item it writes.
    const fw::testing::TimeSliceScope everyYield(std::chrono::nanoseconds(0));
    Probe::Saveit(*window);
    const std::shared_ptr<SaveThread> saver = Probe::Save(*window);
    ASSERT_NE(saver, nullptr);
    ASSERT_TRUE(fw::WaitUntil([&] { return Probe::Busy(*window).IsHeld(); }, 60000));
    ASSERT_TRUE(saver->IsRunning());
    ASSERT_FALSE(QFile::exists(CatalogPath())) << "the save should still be writing";

    Probe::HideFolders(*window);

    EXPECT_FALSE(saver->IsRunning());
    EXPECT_EQ(Probe::Save(*window), nullptr);
    EXPECT_FALSE(Probe::Busy(*window).IsHeld());
    for (const QString& name : {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}) {
        EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(QLatin1Char('.') + name))) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(scratch.FilePath(name))) << name.toStdString();
    }
    // The save wrote the list as it was before anything was hidden: no item
    // was hidden half-way through it.
    EXPECT_EQ(StoredTitles(), QStringList({"One", "Two", "Three"}));
    DranulPrefs store(fw::FolderItem(CatalogPath()), QStringLiteral("520"));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(store.getBoolValue(QStringLiteral("KeyFolderVisible%1").arg(n))) << n;
    }
}

TEST_F(MainWindowSaveTest, AQuitWhileTheCloseBoxWaitsForASaveWaitsToo) {
    AddItem(QStringLiteral("Letters"));
    AddItem(QStringLiteral("Photos"));
    app->AllInvisibleAtQuit = true;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // The save waits for Busy, held elsewhere until the quit has come, so the
    // close box's wait lasts.
    bool release = false;
    MainWindow* w = window.get();
    auto holder = std::make_shared<fw::Thread>([w, &release] {
        const fw::CriticalSectionGuard hold(Probe::Busy(*w));
        fw::WaitUntil([&release] { return release; });
    });
    holder->Start();
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    Probe::Saveit(*window);
    const std::shared_ptr<SaveThread> saver = Probe::Save(*window);
    ASSERT_NE(saver, nullptr);
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    ASSERT_TRUE(saver->IsRunning());

    bool closed = false;
    bool saveRunningAtClose = false;
    HideWatcher watcher([&] {
        closed = true;
        saveRunningAtClose = saver->IsRunning();
    });
    window->Widget()->installEventFilter(&watcher);
    bool quitCameDuringTheWait = false;
    QTimer::singleShot(50, window->Widget(), [&] {
        quitCameDuringTheWait = saver->IsRunning();
        QTest::keyClick(window->Widget(), Qt::Key_Q, Qt::ControlModifier);
        release = true;
    });
    window->Widget()->close();  // the close box

    ASSERT_TRUE(QTest::qWaitFor([&] { return app->QuitRequested(); }, 60000));
    EXPECT_TRUE(quitCameDuringTheWait);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(saveRunningAtClose) << "the quit closed the window before the save had ended";
    EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(QStringLiteral(".Letters"))));
    EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(QStringLiteral(".Photos"))));
    EXPECT_EQ(app->MainWin(), nullptr);
    EXPECT_EQ(StoredTitles(), QStringList({"Letters", "Photos"}));
    window->Widget()->removeEventFilter(&watcher);
}

TEST_F(MainWindowSaveTest, ASaveThatOutlivesItsWindowSavesNothing) {
    AddItem(QStringLiteral("Letters"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // The info panel's computation ends first: it holds the window while it runs.
    ASSERT_TRUE(QTest::qWaitFor([] { return fw::testing::RunningThreadCount() == 0; }, 60000));
    Probe::Saveit(*window);
    const std::shared_ptr<SaveThread> saver = Probe::Save(*window);
    ASSERT_NE(saver, nullptr);
    // The window goes before the save has had a turn: a refused launch
    // closes it without waiting for the save.
    app->Kill = true;
    window->Close();
    const std::weak_ptr<MainWindow> gone = window;
    window.reset();
    app->SetMainWin(nullptr);
    fw::ReleasePending();
    ASSERT_TRUE(gone.expired());

    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_FALSE(saver->IsRunning());
    EXPECT_FALSE(QFileInfo::exists(CatalogPath())) << "a window that has gone saved its list";
}
