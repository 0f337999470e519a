#include "support/ShellTestSupport.h"

#include "app/AboutBox.h"
#include "app/App.h"
#include "app/AppIcon.h"
#include "app/AppStartup.h"
#include "app/FileTypes.h"
#include "framework/ui/Testing.h"
#include "updatecheck/VersionCheckClass.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTimer>

namespace {

// The application object as start-up makes it, recording what exists when it
// opens and what happens as it quits.
class RecordingApp : public App {
public:
    QStringList* log = nullptr;
    std::function<void(RecordingApp&)> onOpen;

protected:
    void Open() override {
        log->append("app open");
        if (onOpen) onOpen(*this);
    }
    void Close() override { log->append("app close"); }
};

class AppStartupTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fw::MenuBar::SetCurrent(nullptr);  // start-up sets its own
        // Update checks go to a local port nobody listens on, so no test
        // looks up the maker's host or needs the network.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        site.emplace(QStringLiteral("127.0.0.1"), closedPort, 2000);
        AppStartup::SetFactory([this](int&, char**) {
            auto app = std::make_unique<RecordingApp>();
            app->log = &log;
            app->onOpen = onOpen;
            return app;
        });
    }
    void TearDown() override {
        ShellTest::TearDown();
        _ReleaseApp();
        AppStartup::SetFactory(nullptr);
        site.reset();
    }
    int RunMain() {
        int argc = 1;
        char name[] = "veilnest";
        char* argv[] = {name, nullptr};
        return _Main(argc, argv);
    }

    // Check for Updates ends in a failure message, which is answered; the
    // test waits for it, as a check left running would show the message in
    // whichever test comes next.
    static void AnswerTheUpdateCheck() {
        fw::testing::AnswerNextModal([](fw::testing::Modal& modal) { modal.widget->close(); });
    }
    static void WaitForTheUpdateCheck(const App& app) {
        QElapsedTimer waited;
        waited.start();
        while (app.updateCheckinProgress && waited.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        EXPECT_FALSE(app.updateCheckinProgress);
    }

    QStringList log;
    std::function<void(RecordingApp&)> onOpen;
    std::optional<VersionCheckClass::DefaultSiteOverride> site;
};

const char* const kHandlerNames[] = {"AppleAbout", "AppCheckforUpdates", "AppPreferences", "AppVisit",
                                     "MenuHelpSupport"};

}  // namespace

TEST_F(AppStartupTest, EverythingStartUpMakesExistsBeforeTheApplicationOpens) {
    onOpen = [this](RecordingApp& app) {
        EXPECT_NO_THROW(FileTypes::pApplicationPrefs());
        EXPECT_EQ(FileTypes::pApplicationPrefs().MacCreator, "VNST");
        EXPECT_EQ(&theApp(), &app);
        EXPECT_EQ(StartedApp(), &app);
        EXPECT_EQ(app.CurrentMenuBar(), MainMenu::Instance().get());
        EXPECT_EQ(fw::WindowList::WindowCount(), 0);
        // Windows carry the program's icon and name the desktop entry it
        // installs. The icon's picture is read when first asked for, not
        // before the first window is drawn.
        EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
        EXPECT_FALSE(DeferredWindowIconRead());
        EXPECT_EQ(QGuiApplication::windowIcon().pixmap(256).width(), 256);
        EXPECT_TRUE(DeferredWindowIconRead());
        EXPECT_EQ(QGuiApplication::desktopFileName(), "veilnest");
        fw::testing::UrlRecorder urls;
        AnswerTheUpdateCheck();
        for (const char* name : kHandlerNames) EXPECT_TRUE(app.HandleMenuCommand(name)) << name;
        WaitForTheUpdateCheck(app);
        AboutBox::Instance()->Close();
        EXPECT_EQ(urls.Urls().size(), 2);
        log.append("checked");
        app.Quit();
    };
    EXPECT_EQ(RunMain(), 0);
    EXPECT_EQ(log, QStringList({"app open", "checked", "app close"}));
    // The end of the process lets the application object and the bar go.
    EXPECT_EQ(StartedApp(), nullptr);
    EXPECT_EQ(fw::MenuBar::Current(), nullptr);
}

TEST_F(AppStartupTest, TheApplicationsCommandsAreHandledWithNoWindowOpen) {
    ASSERT_EQ(_Startup(), 0);
    AnswerTheUpdateCheck();
    fw::testing::UrlRecorder urls;
    for (const char* name : kHandlerNames) {
        fw::MenuItem* item = theMainMenu().Find(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->Choose()) << name;
    }
    WaitForTheUpdateCheck(theApp());
    EXPECT_EQ(urls.Urls(), QStringList({"http://www.dranul.com/", "http://www.dranul.com/help/veilnest"}));
    // Handler names match whatever the case of A-Z.
    EXPECT_TRUE(theApp().HandleMenuCommand("menuhelpsupport"));
    // About and Preferences open windows, a single one each however often they are chosen.
    ASSERT_EQ(fw::WindowList::WindowCount(), 2);
    EXPECT_TRUE(fw::WindowList::WindowAt(0) == AboutBox::Instance().get() ||
                fw::WindowList::WindowAt(1) == AboutBox::Instance().get());
    EXPECT_TRUE(theApp().HandleMenuCommand("AppleAbout"));
    EXPECT_TRUE(theApp().HandleMenuCommand("AppPreferences"));
    EXPECT_EQ(fw::WindowList::WindowCount(), 2);
}

TEST_F(AppStartupTest, ShortcutsReachTheApplicationThroughTheEnablingPass) {
    ASSERT_EQ(_Startup(), 0);
    auto window = std::make_shared<RecordingMenuWindow>("Veilnest");
    ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    fw::testing::UrlRecorder urls;
    QTest::keyClick(window->Widget(), Qt::Key_Question, Qt::ControlModifier);
    EXPECT_EQ(urls.Urls(), QStringList({"http://www.dranul.com/help/veilnest"}));
    // A key that is no item's shortcut does nothing.
    QTest::keyClick(window->Widget(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(urls.Urls().size(), 1);
    EXPECT_FALSE(window->IsClosed());
}

TEST_F(AppStartupTest, TheApplicationQuitsThroughItsWindows) {
    std::shared_ptr<RecordingMenuWindow> window;
    onOpen = [&](RecordingApp&) {
        window = std::make_shared<RecordingMenuWindow>("Veilnest", &log);
        window->refuseClose = true;
        window->Show();
        window->Widget()->activateWindow();
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget(), 60000));
            // Command-Q: the window refuses, so nothing closes.
            QTest::keyClick(window->Widget(), Qt::Key_Q, Qt::ControlModifier);
            EXPECT_FALSE(window->IsClosed());
            window->refuseClose = false;
            log.append("second try");
            QTest::keyClick(window->Widget(), Qt::Key_Q, Qt::ControlModifier);
        });
    };
    EXPECT_EQ(RunMain(), 0);
    EXPECT_EQ(log, QStringList({"app open", "Veilnest open", "Veilnest cancelclose quitting", "second try",
                                "Veilnest cancelclose quitting", "Veilnest close", "app close"}));
    EXPECT_TRUE(window->IsClosed());
    EXPECT_EQ(Menu().WindowsCount(), 0);
}
