#include "support/ShellTestSupport.h"

#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "platform/PreferenceDomain.h"
#include "support/TestEnvironment.h"

#include <QTest>

namespace {

// What the quit that ends a launch stores, depending on how many runs came before.
class AppLaunchQuitTest : public ShellTest {
protected:
    // A case that stopped half-way leaves its windows to the common teardown,
    // whose closing is no quit: nothing is written then.
    void TearDown() override {
        if (app) app->Kill = true;
        ShellTest::TearDown();
        app.reset();
    }

    static plat::PreferenceDomain StoredSettings() {
        return plat::PreferenceDomain(QStringLiteral("Dranul"), QStringLiteral("Veilnest"));
    }

    std::unique_ptr<App> app;
};

}  // namespace

TEST_F(AppLaunchQuitTest, TheQuitEndingTheSecondRunTurnsAutomaticChecksOn) {
    const struct {
        qint32 runsBefore;
        bool storedAutoCheck;
        bool autoCheckAfter;
    } cases[] = {
        {0, false, false},  // the first run leaves the choice alone
        {1, false, true},   // the second run turns it on...
        {1, true, true},    // ...whatever it was
        {2, false, false},  // later runs leave it alone again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "runs before " << c.runsBefore << ", stored " << c.storedAutoCheck);
        testsupport::TemporaryHome caseHome;
        {
            plat::PreferenceDomain stored = StoredSettings();
            stored.SetBoolean(QStringLiteral("Updated"), true);
            stored.SetInt32(QStringLiteral("LaunchedTimes"), c.runsBefore);
            stored.SetBoolean(QStringLiteral("AutoCheckForUpdates"), c.storedAutoCheck);
            ASSERT_TRUE(stored.Sync());
        }
        app = std::make_unique<App>();
        app->Open();
        ASSERT_NE(app->MainWin(), nullptr);
        ASSERT_TRUE(app->MainWin()->Visible());
        ASSERT_EQ(app->launchedTimes, c.runsBefore);
        ASSERT_EQ(app->autocheckforupdates, c.storedAutoCheck);
        auto other = std::make_shared<RecordingMenuWindow>(QStringLiteral("Other"));
        ASSERT_NO_FATAL_FAILURE(ShowActive(*other));

        QTest::keyClick(other->Widget(), Qt::Key_Q, Qt::ControlModifier);

        EXPECT_TRUE(app->QuitRequested());
        EXPECT_EQ(app->MainWin(), nullptr);
        EXPECT_TRUE(other->IsClosed());
        EXPECT_EQ(app->autocheckforupdates, c.autoCheckAfter);
        EXPECT_EQ(StoredSettings().BooleanValue(QStringLiteral("AutoCheckForUpdates")), c.autoCheckAfter);
        EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("LaunchedTimes")), c.runsBefore + 1);
        other.reset();
        app.reset();
    }
}
