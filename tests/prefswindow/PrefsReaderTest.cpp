// The preferences as a screen reader uses them: a reader holds the accounts
// of every pane's controls, but its Press acts only on a control a click
// could reach, so on one of the pane that shows.
#include "support/PrefsTestSupport.h"

#include "support/VersionsServer.h"
#include "framework/ui/Testing.h"
#include "updatecheck/VersionCheckClass.h"

#include <QAccessible>

#include <functional>

namespace {

// Check Now, pressed by a reader while the General pane shows, does nothing,
// not even once the Updates pane has come; pressed while that pane shows, it
// starts the check.
TEST_F(PrefsTest, AReadersPressOnCheckNowActsOnlyWhileItsPaneShows) {
    const VersionCheckClass::DefaultSiteOverride site(QStringLiteral("127.0.0.1"), VersionsServer::ClosedPort(), 800);
    PrefsWindow& prefs = Open(0);
    int presses = 0;
    const std::function<void()> check = prefs.CheckVersionButton.OnAction;
    prefs.CheckVersionButton.OnAction = [&] {
        ++presses;
        check();
    };
    QAccessibleInterface* checkNow = QAccessible::queryAccessibleInterface(prefs.CheckVersionButton.Widget());
    ASSERT_NE(checkNow, nullptr);
    ASSERT_EQ(checkNow->text(QAccessible::Name), "Check Now");

    ASSERT_FALSE(prefs.CheckVersionButton.IsShowing());
    checkNow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_NO_FATAL_FAILURE(RunPosted());
    EXPECT_EQ(presses, 0) << "pressed on a pane that does not show";

    fw::testing::Click(prefs.UpdatesButton);
    ASSERT_TRUE(prefs.CheckVersionButton.IsShowing());
    ASSERT_NO_FATAL_FAILURE(RunPosted());
    EXPECT_EQ(presses, 0) << "once its pane shows";
    checkNow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_NO_FATAL_FAILURE(RunPosted());
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return prefs.CheckVersionButton.Enabled(); }, 60000));
    EXPECT_EQ(prefs.CheckStatusInfo.Text(), "Status: An error occured while opening connection.");
    EXPECT_EQ(fw::testing::ModalCount(), 0);
}

}  // namespace
