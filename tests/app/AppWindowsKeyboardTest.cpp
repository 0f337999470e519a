// The program's windows that show no menu bar (About, Credits, the alert, the
// new-password sheet) answer the application's Close and Quit keys as the
// main window does: Ctrl+W closes the window in front and no other, Ctrl+Q
// quits. Every step here is a key event.
#include "support/MainWindowFixture.h"

#include "app/AboutBox.h"
#include "app/AlertClass.h"
#include "app/CreditsWindow.h"
#include "app/EnterPasswordWindow.h"

namespace {

class AppWindowsKeyboardTest : public MainWindowTest {
protected:
    // Ctrl+W or Ctrl+Q, as the keyboard sends it to the window in front.
    static void PressCommand(fw::Window& front, Qt::Key key) {
        front.Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(front.Widget()));
        fw::testing::PressKey(front.Widget(), key, Qt::ControlModifier);
    }
    // Nothing but the window in front went: the main window stays, no quit.
    void ExpectTheMainWindowStays() {
        EXPECT_FALSE(window->IsClosed());
        EXPECT_FALSE(app->QuitRequested());
        EXPECT_FALSE(Probe::AppQuit(*window));
    }
};

}  // namespace

TEST_F(AppWindowsKeyboardTest, CtrlWClosesTheWindowInFrontAloneAndCtrlQQuitsFromAnyOfThem) {
    AddItem(QStringLiteral("Letters"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());

    const std::shared_ptr<AboutBox> about = AboutBox::Instance();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*about));
    ASSERT_NO_FATAL_FAILURE(PressCommand(*about, Qt::Key_W));
    EXPECT_TRUE(about->IsClosed());
    ExpectTheMainWindowStays();

    // Credits in front of About: the key closes the one in front, then the other.
    const std::shared_ptr<AboutBox> again = AboutBox::Instance();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*again));
    fw::testing::Click(again->PushButton1);
    const std::shared_ptr<CreditsWindow> credits = CreditsWindow::Instance();
    ASSERT_TRUE(credits->Visible());
    ASSERT_NO_FATAL_FAILURE(PressCommand(*credits, Qt::Key_W));
    EXPECT_TRUE(credits->IsClosed());
    EXPECT_FALSE(again->IsClosed());
    ASSERT_NO_FATAL_FAILURE(PressCommand(*again, Qt::Key_W));
    EXPECT_TRUE(again->IsClosed());
    ExpectTheMainWindowStays();

    // The alert closes unanswered, as its desktop's close would.
    AlertClass alert;
    alert.DefaultButton = 1;
    fw::testing::AnswerNextModal([](fw::testing::Modal& modal) {
        ASSERT_NE(modal.window, nullptr);
        ASSERT_NO_FATAL_FAILURE(PressCommand(*modal.window, Qt::Key_W));
        EXPECT_TRUE(modal.window->IsClosed());
    });
    alert.GetChoice(QStringLiteral("A message;Its explanation"), QStringLiteral("OK;Cancel"));
    EXPECT_EQ(alert.ChosenButton, 0);
    ExpectTheMainWindowStays();

    // The sheet that sets the password counts it as Cancel: no password is
    // required, and the main window stays.
    fw::testing::AnswerNextModal([](fw::testing::Modal& modal) {
        ASSERT_NE(modal.window, nullptr);
        auto* sheet = dynamic_cast<EnterPasswordWindow*>(modal.window);
        ASSERT_NE(sheet, nullptr);
        fw::testing::TypeText(sheet->PasswordFLD.Widget(), QStringLiteral("secret"));
        ASSERT_NO_FATAL_FAILURE(PressCommand(*sheet, Qt::Key_W));
        EXPECT_TRUE(sheet->IsClosed());
    });
    fw::testing::Click(RequirePasswordcheckbox());
    EXPECT_FALSE(RequirePasswordcheckbox().Value());
    EXPECT_FALSE(app->RequirePassword);
    ExpectTheMainWindowStays();

    // Ctrl+Q in About quits the program, as File > Quit does.
    const std::shared_ptr<AboutBox> last = AboutBox::Instance();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*last));
    ASSERT_NO_FATAL_FAILURE(PressCommand(*last, Qt::Key_Q));
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_TRUE(last->IsClosed());
    EXPECT_TRUE(window->IsClosed());
}
