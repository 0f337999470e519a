// The program's windows that show no menu bar (About, Credits, the alert, the
// new-password sheet) answer the application's Close and Quit keys as the
// main window does: Ctrl+W closes the window in front and no other, Ctrl+Q
// quits; a shortcut held down acts once; the cancel key answers an alert
// whose only button is OK. Every step here is a key event.
#include "support/DesktopKeys.h"
#include "support/MainWindowFixture.h"
#include "support/ReaderTestSupport.h"

#include "app/AboutBox.h"
#include "app/AlertClass.h"
#include "app/AlertWin.h"
#include "app/AppStartup.h"
#include "app/CreditsWindow.h"
#include "app/EnterPasswordWindow.h"
#include "app/Passwordwindow.h"
#include "framework/ui/WindowList.h"
#include "mainwindow/MainWindowTexts.h"
#include "model/AEFinder.h"
#include "model/LaunchPassword.h"
#include "prefswindow/PrefsWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <optional>
#include <string>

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
    using Repeats = testsupport::HeldKey::Repeats;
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
        testsupport::HeldKey held(key, QString(), Qt::ControlModifier);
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
        fw::testing::ForgetKeys();  // each way starts as a program just started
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

// An alert whose only button is OK, the program's refusals and its last word
// on a password, takes Escape and Ctrl+. as Return: the alert closes on
// button 1 and what asked goes on as after OK. Return is answered first, and
// what it left is what each cancel key must leave.
TEST_F(AppWindowsKeyboardTest, TheCancelKeyAnswersAnAlertWhoseOnlyButtonIsOkAsReturnDoes) {
    AddItem(QStringLiteral("Letters"));
    AddItem(QStringLiteral("Secret"), true, true);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const auto listed = [&] {
        QStringList rows;
        for (int row = 0; row < FoldersList().ListCount(); ++row) rows << FoldersList().Cell(row, 0);
        return rows.join(QLatin1Char(','));
    };
    // The main window's list, what lies on disk and whether a save was started.
    const auto listOutcome = [&] {
        return QStringLiteral("rows %1, .Secret %2, saving %3")
            .arg(listed(), QFile::exists(scratch.FilePath(QStringLiteral(".Secret"))) ? "kept" : "gone",
                 Probe::Save(*window) != nullptr ? "yes" : "no")
            .toStdString();
    };
    using Answer = std::function<void(fw::testing::Modal&)>;
    std::shared_ptr<Passwordwindow> prompt;
    // Runs the launch's prompt with that stored password; `entries` are typed,
    // each with Return, and the alert that follows gets the answer.
    const auto launchPrompt = [&](const QString& stored, const QStringList& entries) {
        return [&, stored, entries](const Answer& answer) {
            app->Kill = false;
            app->Password = stored;
            prompt = Passwordwindow::Instance();
            fw::testing::AnswerNextModal([&, entries, answer](fw::testing::Modal& modal) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(modal.widget, 60000));
                fw::testing::AnswerNextModal(answer);
                for (const QString& entry : entries) {
                    fw::testing::TypeText(prompt->PasswordFLD.Widget(), entry);
                    fw::testing::PressKey(prompt->PasswordFLD.Widget(), Qt::Key_Return);
                }
            });
            prompt->ShowModal();
        };
    };
    const auto promptOutcome = [&] {
        return QStringLiteral("prompt %1, launch %2")
            .arg(prompt->IsClosed() ? "closed" : "open", app->Kill ? "refused" : "goes on")
            .toStdString();
    };
    QString unreadable = LaunchPassword::StoredForm(QStringLiteral("Sesame"));
    unreadable[3] = QLatin1Char('q');
    const struct {
        const char* name;
        std::function<void(const Answer&)> ask;  // brings the alert up, which the answer answers
        QString message;
        std::function<std::string()> outcome;
        std::string afterOk;
    } cases[] = {
        {"removing a hidden item",
         [&](const Answer& answer) {
             window->Widget()->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget(), 60000));
             FoldersList().SetFocus();
             fw::testing::PressKey(nullptr, Qt::Key_End);
             ASSERT_EQ(FoldersList().ListIndex(), 1);
             fw::testing::AnswerNextModal(answer);
             fw::testing::PressKey(nullptr, Qt::Key_Delete);
         },
         MainWindowTexts::KRemoveHiddenFolderAlert(), listOutcome, "rows Letters,Secret, .Secret kept, saving no"},
        {"adding an item listed already",
         [&](const Answer& answer) {
             fw::testing::AnswerNextModal(answer);
             testsupport::Drop(FoldersList().Viewport(), {QUrl::fromLocalFile(scratch.FilePath("Letters"))});
         },
         MainWindowTexts::kInListfolderselectederroralertexplanation1(), listOutcome,
         "rows Letters,Secret, .Secret kept, saving no"},
        {"a third wrong password",
         launchPrompt(LaunchPassword::StoredForm(QStringLiteral("Sesame")), {"one", "two", "three"}),
         QStringLiteral("Sorry, the password you entered is incorrect."), promptOutcome,
         "prompt closed, launch refused"},
        {"a stored password that can't be read", launchPrompt(unreadable, {"Sesame"}),
         QStringLiteral("The stored password can't be read."), promptOutcome, "prompt closed, launch refused"},
    };
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                {"Escape", Qt::Key_Escape, Qt::NoModifier},
                {"Ctrl+.", Qt::Key_Period, Qt::ControlModifier},
                {"Ctrl+. of the keypad", Qt::Key_Period, Qt::ControlModifier | Qt::KeypadModifier}};
    for (const auto& c : cases) {
        for (const auto& k : keys) {
            SCOPED_TRACE(std::string(c.name) + ", " + k.name);
            QStringList texts;
            bool closedByKey = false;
            qint32 chosen = -1;
            c.ask([&](fw::testing::Modal& modal) {
                texts = modal.Texts();
                auto* alert = dynamic_cast<AlertWin*>(modal.window);
                if (alert == nullptr || alert->TargetObj == nullptr) {
                    ADD_FAILURE() << "not the program's alert";
                    modal.widget->close();
                    return;
                }
                EXPECT_EQ(alert->Buttons(), 1);
                AlertClass* asked = alert->TargetObj;
                EXPECT_TRUE(QTest::qWaitForWindowActive(modal.widget, 60000));
                fw::testing::PressKey(modal.widget, k.key, k.modifiers);
                closedByKey = alert->IsClosed();
                chosen = asked->ChosenButton;
                if (!closedByKey) modal.widget->close();  // unanswered, so the case ends
            });
            EXPECT_TRUE(texts.contains(c.message)) << texts.join(QLatin1String(" | ")).toStdString();
            EXPECT_TRUE(closedByKey) << "the alert is still up";
            EXPECT_EQ(chosen, 1);
            EXPECT_EQ(c.outcome(), c.afterOk);
        }
    }
}
