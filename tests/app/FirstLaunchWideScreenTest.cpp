/*
 * Runs the first launch on a wide screen and waits until the desktop has framed both the main
 * window and the preferences. It checks that the preferences' frame misses the folders list and
 * that both frames, title bars included, lie within the screen's available area. It then closes
 * the preferences and checks that ShowPrefs reopens them at the spot stored in PrefsWinLeft and
 * PrefsWinTop.
 */
#include "support/ShellTestSupport.h"

#include "controls/ButtonList.h"
#include "framework/ui/Desktop.h"
#include "prefswindow/PrefsWindow.h"
#include "support/MainWindowFixture.h"

#include <QApplication>
#include <QRect>
#include <QTest>

namespace {

// The first launch, in an empty HOME, on a screen as wide as a usual desktop's.
class FirstLaunchWideScreen : public LaunchTest {
protected:
    // Waits until the desktop has put its frame around the window.
    static bool Framed(const fw::Window& window) {
        // Gives up after 60 seconds and returns false, so the ASSERT that calls it fails instead
        // of hanging.
        return QTest::qWaitFor([&] { return window.IsFramed(); }, 60000);
    }
};

}  // namespace

TEST_F(FirstLaunchWideScreen, ThePreferencesOpenClearOfTheListAndBothTitleBarsAreOnTheScreen) {
    const QRect area = fw::Screens::AvailableGeometry(0);
    // A narrower area means the test's screen setup did not take effect, and the layout checks
    // would prove nothing.
    ASSERT_GE(area.width(), 1280) << "the screens file was not read";
    app = std::make_unique<App>();
    app->Open();
    ASSERT_NE(app->MainWin(), nullptr);
    MainWindow& main = *app->MainWin();
    ASSERT_TRUE(Framed(main));
    EXPECT_TRUE(app->_AppPreferences_Action());
    ASSERT_NE(app->PrefsWin(), nullptr);
    PrefsWindow& prefs = *app->PrefsWin();
    ASSERT_TRUE(Framed(prefs));

    QWidget* listWidget = testsupport::ControlNamed<ButtonList>(main, "FoldersList").Widget();
    // The list's rectangle in global coordinates, the same space frameGeometry uses, so the two
    // can be intersected.
    const QRect list(listWidget->mapToGlobal(QPoint(0, 0)), listWidget->size());
    EXPECT_FALSE(prefs.Widget()->frameGeometry().intersects(list));
    for (const fw::Window* window : {static_cast<const fw::Window*>(&main), static_cast<const fw::Window*>(&prefs)}) {
        const QRect frame = window->Widget()->frameGeometry();
        EXPECT_GT(window->TitleBarHeight(), 0) << window->Title().toStdString();
        // Checking the frame's top keeps the title bar on the screen, not just the client area.
        EXPECT_GE(frame.top(), area.top()) << window->Title().toStdString();
        EXPECT_LE(frame.right(), area.right()) << window->Title().toStdString();
        EXPECT_LE(frame.bottom(), area.bottom()) << window->Title().toStdString();
    }

    // Once closed, it opens where it was closed.
    const QPoint at(prefs.Left(), prefs.Top());
    prefs.Close();
    // Lets the close finish, so that its position has been stored before it is read.
    QApplication::processEvents();
    EXPECT_EQ(QPoint(app->PrefsWinLeft, app->PrefsWinTop), at);
    app->ShowPrefs(-1);
    ASSERT_NE(app->PrefsWin(), nullptr);
    EXPECT_EQ(QPoint(app->PrefsWin()->Left(), app->PrefsWin()->Top()), at);
}
