// The program's windows that show no menu bar (About, Credits, the alert, the
// new-password sheet) answer the application's Close and Quit keys as the
// main window does: Ctrl+W closes the window in front and no other, Ctrl+Q
// quits; a shortcut held down acts once. Every step here is a key event.
#include "support/MainWindowFixture.h"
#include "support/ReaderTestSupport.h"

#include "app/AboutBox.h"
#include "app/AlertClass.h"
#include "app/AppStartup.h"
#include "app/CreditsWindow.h"
#include "app/EnterPasswordWindow.h"
#include "framework/ui/WindowList.h"
#include "model/AEFinder.h"
#include "prefswindow/PrefsWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <optional>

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

// A shortcut held down acts once, however the keyboard reports its repeats
// and whether or not a screen reader listens.
// Ctrl+W over Preferences and About in front of the main window closes
// Preferences alone, though the desktop hands the keyboard on to the window
// in front as each goes; in the main window Ctrl+R reveals the item, Ctrl+I
// opens or closes its info and Ctrl+? opens the help page, each once.
TEST_F(AppWindowsKeyboardTest, AShortcutHeldDownActsOnce) {
    using Repeats = fw::testing::HeldKey::Repeats;
    AddItem(QStringLiteral("Letters"));
    int revealed = 0;
    const AEFinder::SendHookOverride sendHook([&](const AEFinder::AppleEvent& event) {
        if (event.eventID == "slct") ++revealed;
        return true;
    });
    const fw::testing::UrlRecorder urls;
    _ApplicationAddMenuHandlers(*app);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // The item info shows or hides as a whole.
    class Flips : public QObject {
    public:
        int count = 0;

    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show || event->type() == QEvent::Hide) ++count;
            return false;
        }
    } infoFlips;
    InfoGroup().Widget()->installEventFilter(&infoFlips);

    // Each repeat goes to the window in front, as the desktop gives it the keyboard.
    const auto hold = [&](Qt::Key key, Repeats how) {
        fw::testing::HeldKey held(key, QString(), Qt::ControlModifier);
        held.Press();
        for (int i = 0; i < 21; ++i) {
            fw::Window* front = fw::WindowList::FrontWindow();
            if (front == nullptr) break;
            if (!front->Widget()->isActiveWindow()) {
                front->Widget()->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(front->Widget(), 60000));
            }
            held.Repeat(1, how);
        }
        held.Release();
        testsupport::ListeningReader::HandOn();
    };
    for (const testsupport::Hold& each : testsupport::HoldsWithAndWithoutAReader()) {
        SCOPED_TRACE(each.Describe());
        const Repeats how = each.repeats;
        std::optional<testsupport::ListeningReader> reader;
        if (each.listening) reader.emplace();
        ASSERT_NO_FATAL_FAILURE(PressCommand(*window, Qt::Key_Comma));
        const std::shared_ptr<PrefsWindow> prefs = app->PrefsWin();
        ASSERT_NE(prefs, nullptr);
        const std::shared_ptr<AboutBox> about = AboutBox::Instance();
        ASSERT_NO_FATAL_FAILURE(ShowActive(*about));
        ASSERT_NO_FATAL_FAILURE(ShowActive(*prefs));
        ASSERT_NO_FATAL_FAILURE(hold(Qt::Key_W, how));
        EXPECT_TRUE(prefs->IsClosed());
        EXPECT_FALSE(about->IsClosed()) << "the held key closed the window behind";
        ExpectTheMainWindowStays();
        about->Close();

        // What each shortcut did so far.
        const struct {
            const char* name;
            Qt::Key key;
            std::function<int()> acts;
        } shortcuts[] = {
            {"Ctrl+R", Qt::Key_R, [&] { return revealed; }},
            {"Ctrl+I", Qt::Key_I, [&] { return infoFlips.count; }},
            {"Ctrl+?", Qt::Key_Question, [&] { return int(urls.Urls().size()); }},
        };
        for (const auto& s : shortcuts) {
            SCOPED_TRACE(s.name);
            window->Widget()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget(), 60000));
            const int before = s.acts();
            ASSERT_NO_FATAL_FAILURE(hold(s.key, how));
            EXPECT_EQ(s.acts(), before + 1);
        }
        if (reader) {
            EXPECT_GT(reader->Heard(), 0) << "the reader heard no key";
        }
    }
    InfoGroup().Widget()->removeEventFilter(&infoFlips);
}

// Alt and a menu's letter open its menu from the main window, also while a
// screen reader listens: the keys then come late, from the reader, but the
// letter's shortcut acts at once, so the Alt of the very keys that opened
// the menu comes after the menu is open. It no longer reaches the menu,
// where it would close it.
TEST_F(AppWindowsKeyboardTest, AltAndAMenusLetterOpensTheMenuWhetherOrNotAReaderListens) {
    AddItem(QStringLiteral("Letters"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    auto* bar = window->Widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    const struct {
        Qt::Key letter;
        const char* title;
    } menus[] = {{Qt::Key_F, "File"}, {Qt::Key_E, "Edit"}, {Qt::Key_W, "Window"}, {Qt::Key_H, "Help"}};
    for (const bool listening : {false, true}) {
        SCOPED_TRACE(listening ? "a reader listening" : "no reader");
        std::optional<testsupport::ListeningReader> reader;
        if (listening) reader.emplace();
        for (const auto& m : menus) {
            SCOPED_TRACE(m.title);
            QMenu* menu = nullptr;
            for (QAction* action : bar->actions()) {
                if (action->text().remove(QLatin1Char('&')) == QLatin1String(m.title)) menu = action->menu();
            }
            ASSERT_NE(menu, nullptr);
            window->Widget()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget(), 60000));
            // As the desktop sends them: Alt down, the letter down and up, Alt up.
            QTest::keyClick(window->Widget()->windowHandle(), m.letter, Qt::AltModifier);
            testsupport::ListeningReader::HandOn();
            EXPECT_TRUE(menu->isVisible()) << "the menu did not open, or closed again";
            EXPECT_EQ(bar->activeAction(), menu->menuAction());
            // Escape closes the menu, and again leaves the bar.
            for (int i = 0; i < 2 && QApplication::activePopupWidget() != nullptr; ++i) {
                QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
                testsupport::ListeningReader::HandOn();
            }
            ASSERT_FALSE(menu->isVisible());
            QTest::keyClick(window->Widget()->windowHandle(), Qt::Key_Escape);
            testsupport::ListeningReader::HandOn();
        }
        if (reader) {
            EXPECT_GT(reader->Heard(), 0) << "the reader heard no key";
        }
    }
}
