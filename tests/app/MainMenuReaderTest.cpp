// The program's menu commands as a screen reader uses them: found by walking
// the main window's menu bar, pressed through their accessible accounts.
// A reader acts only where a click could, so nothing a command does happens
// behind a modal window that keeps the mouse from every menu bar; once the
// modal window has gone, the same Press works.
#include "support/MainWindowFixture.h"

#include "app/AboutBox.h"
#include "app/AlertClass.h"
#include "app/AppStartup.h"
#include "prefswindow/PrefsWindow.h"
#include "support/ReaderTestSupport.h"
#include "updatecheck/VersionCheckClass.h"

#include <QAccessible>
#include <QMenu>
#include <QPointer>
#include <QTcpServer>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace {

// How often a menu of the current bar has opened since the count began. The
// menu outlives a case; the count goes with it.
class MenuOpenings {
public:
    explicit MenuOpenings(const char* name) {
        const fw::MenuItem* menu = fw::MenuBar::Current()->Child(QString::fromLatin1(name));
        if (menu == nullptr) {
            ADD_FAILURE() << "no menu " << name;
            return;
        }
        QObject::connect(menu->Menu(), &QMenu::aboutToShow, &mScope, [this] { ++mCount; });
    }
    int Count() const { return mCount; }

private:
    QObject mScope;
    int mCount = 0;
};

class MainMenuReaderTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        _ApplicationAddMenuHandlers(*app);
        // Update checks go to a local port nobody listens on: the check ends
        // in its failure message at once, with no look-up of the maker's host.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        site.emplace(QStringLiteral("127.0.0.1"), closedPort, 2000);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        site.reset();
    }

    // The items of a menu of the main window's bar as a reader is told them
    // now, each "on", "off" or "missing".
    std::string Told(const char* menu, std::initializer_list<const char*> items) const {
        std::string states;
        for (const char* name : items) {
            states += testsupport::MenuItemTold(window->Widget(), QString::fromLatin1(menu), QString::fromLatin1(name));
            states += ' ';
        }
        return states;
    }

    static AboutBox* ShownAbout() {
        for (fw::Window* shown : fw::WindowList::Windows()) {
            if (auto* about = dynamic_cast<AboutBox*>(shown); about != nullptr && about->Visible()) return about;
        }
        return nullptr;
    }

    std::optional<VersionCheckClass::DefaultSiteOverride> site;
};

}  // namespace

// Each command pressed behind an alert and behind the open dialog (which
// blocks the main window alone) does nothing, not even once the modal window
// has gone; pressed again then, it does its work. With the preferences open,
// whose window shows the menu bar too and which the open dialog leaves
// usable, the same Press works while the dialog is up.
TEST_F(MainMenuReaderTest, EachCommandAReaderPressesBehindAModalWindowDoesNothingAndWorksOnceItHasGone) {
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"}) AddItem(QString::fromLatin1(name));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    fw::testing::UrlRecorder urls;
    qsizetype urlsSeen = 0;
    int rows = FoldersList().ListCount();
    bool checkAnswered = false;
    const struct Command {
        const char* menu;
        const char* item;
        // Queues the answer to what it opens, when it opens a modal window.
        std::function<void()> answer;
        std::function<bool()> done;
        std::function<void()> undo;
    } commands[] = {
        {"Help", "About Veilnest", {}, [] { return ShownAbout() != nullptr; }, [] { ShownAbout()->Close(); }},
        {"Edit", "Preferences...", {}, [&] { return app->PrefsWin() != nullptr; }, [&] { app->PrefsWin()->Close(); }},
        {"Help", "Check for Updates",
         [&] {
             fw::testing::AnswerNextModal([&](fw::testing::Modal& failure) {
                 checkAnswered = true;
                 failure.widget->close();
             });
         },
         [&] { return app->updateCheckinProgress || checkAnswered; },
         [&] {
             EXPECT_TRUE(QTest::qWaitFor([&] { return checkAnswered && !app->updateCheckinProgress; }, 60000));
             checkAnswered = false;
         }},
        {"Help", "Veilnest Help", {}, [&] { return urls.Urls().size() > urlsSeen; },
         [&] { urlsSeen = urls.Urls().size(); }},
        // The list has the focus and a row selected, so the pass enables it.
        {"Edit", "Clear", {}, [&] { return FoldersList().ListCount() < rows; },
         [&] { rows = FoldersList().ListCount(); }},
    };
    // Quit ends the test, so it works once, at the very end.
    const Command quit{"File", "Quit", {}, [&] { return app->QuitRequested(); }, [] {}};
    const auto outcome = [&] {
        std::string done;
        for (const Command& c : commands) done += std::string(c.item) + (c.done() ? ": done; " : ": not done; ");
        return done + (quit.done() ? "quit" : "no quit");
    };
    const auto node = [&](const Command& c) {
        return testsupport::MenuNode(window->Widget(), QString::fromLatin1(c.menu), QString::fromUtf8(c.item));
    };
    const auto press = [&](const Command& c) {
        QAccessibleInterface* item = node(c);
        ASSERT_NE(item, nullptr) << c.item;
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    const auto readyForTheCommands = [&] {
        ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
        FoldersList().SetFocus();
        FoldersList().SetListIndex(0);
    };
    const std::string nothingDone = outcome();

    const struct {
        const char* name;
        // Shows the modal window and runs `behind` while it is up.
        std::function<void(std::function<void()> behind)> whileUp;
    } modals[] = {
        {"an alert",
         [&](const std::function<void()>& behind) {
             fw::testing::AnswerNextModal([&](fw::testing::Modal& alert) {
                 behind();
                 EXPECT_TRUE(alert.Click(QStringLiteral("OK")));
             });
             AlertClass alert;
             alert.GetChoice(QStringLiteral("A message;Its explanation"), QStringLiteral("OK"));
         }},
        {"the open dialog",
         [&](const std::function<void()>& behind) {
             bool closed = false;
             fw::testing::AnswerNextModal([&](fw::testing::Modal& dialog) {
                 // A modal window left up too long is closed and let go.
                 const QPointer<QWidget> shown = dialog.widget;
                 behind();
                 if (shown) shown->close();
                 closed = true;
             });
             fw::testing::Click(AddButton());
             ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 60000));
             ASSERT_NO_FATAL_FAILURE(RunPosted());  // the dialog's end
         }},
    };
    for (const auto& m : modals) {
        SCOPED_TRACE(m.name);
        ASSERT_NO_FATAL_FAILURE(readyForTheCommands());
        bool wasUp = false;
        m.whileUp([&] {
            wasUp = true;
            for (const Command& c : commands) press(c);
            press(quit);
            ASSERT_NO_FATAL_FAILURE(RunPosted());
            EXPECT_EQ(outcome(), nothingDone) << "while the modal window is up";
        });
        ASSERT_TRUE(wasUp);
        ASSERT_NO_FATAL_FAILURE(RunPosted());
        EXPECT_EQ(outcome(), nothingDone) << "once it has gone";

        for (const Command& c : commands) {
            SCOPED_TRACE(c.item);
            if (c.answer) c.answer();
            ASSERT_NO_FATAL_FAILURE(readyForTheCommands());
            ASSERT_NO_FATAL_FAILURE(press(c));
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.done(); }, 60000)) << outcome();
            c.undo();
            ASSERT_NO_FATAL_FAILURE(RunPosted());
            EXPECT_EQ(outcome(), nothingDone);
        }
    }

    // The preferences' menu bar still opens the menus while the open dialog
    // blocks the main window.
    app->ShowPrefs(0);
    ASSERT_NE(app->PrefsWin(), nullptr);
    ASSERT_NO_FATAL_FAILURE(modals[1].whileUp([&] {
        press(commands[0]);
        EXPECT_TRUE(QTest::qWaitFor([] { return ShownAbout() != nullptr; }, 60000));
    }));
    commands[0].undo();
    app->PrefsWin()->Close();

    ASSERT_NO_FATAL_FAILURE(readyForTheCommands());
    ASSERT_NO_FATAL_FAILURE(press(quit));
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->QuitRequested(); }, 60000));
}

// What a reader is told of the commands that follow the current item (Reveal
// Item in Finder, Item Info, Update Item Info) is what a click would find,
// though nobody opens the File menu: after the preferences (by their keys) or
// About have been in front and gone by Ctrl+W, whose enabling pass ran for
// them, and as the current item changes, is hidden or shown while the main
// window stays in front.
TEST_F(MainMenuReaderTest, TheCurrentItemsCommandsAreToldAsAClickWouldFindThemWithoutTheMenuOpened) {
    AddItem(QStringLiteral("Alpha"));
    AddItem(QStringLiteral("Beta"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const MenuOpenings fileMenuOpenings("UntitledMenu2");
    // Reveal, Item Info and Update Item Info, as a reader is told them now.
    const auto told = [&] { return Told("File", {"Reveal Item in Finder", "Item Info", "Update Item Info"}); };
    const std::string allOn = "on on on ";
    const std::string allOff = "off off off ";

    const struct {
        const char* name;
        // Brings the window in front, by its keys where it has them.
        std::function<std::shared_ptr<fw::Window>()> open;
    } others[] = {
        {"the preferences",
         [&]() -> std::shared_ptr<fw::Window> {
             fw::testing::PressKey(window->Widget(), Qt::Key_Comma, Qt::ControlModifier);
             return app->PrefsWin();
         }},
        {"About",
         [&]() -> std::shared_ptr<fw::Window> {
             std::shared_ptr<AboutBox> about = AboutBox::Instance();
             about->Show();
             return about;
         }},
    };
    const struct {
        const char* name;
        int row;
        const std::string& told;
    } selections[] = {{"a row selected", 1, allOn}, {"no row selected", -1, allOff}};
    for (const auto& other : others) {
        for (const auto& selection : selections) {
            SCOPED_TRACE(std::string(other.name) + ", " + selection.name);
            ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
            FoldersList().SetListIndex(selection.row);
            const std::shared_ptr<fw::Window> front = other.open();
            ASSERT_NE(front, nullptr);
            front->Widget()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(front->Widget(), 60000));
            fw::testing::PressKey(front->Widget(), Qt::Key_W, Qt::ControlModifier);
            ASSERT_TRUE(front->IsClosed());
            // The desktop gives the main window back the activation.
            window->Widget()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget(), 60000));
            ASSERT_NO_FATAL_FAILURE(RunPosted());
            EXPECT_EQ(told(), selection.told);
        }
    }

    const struct {
        const char* name;
        std::function<void()> make;
        std::string told;
    } changes[] = {
        {"a row selected", [&] { FoldersList().SetListIndex(0); }, allOn},
        {"its item hidden by the switch", [&] { fw::testing::Click(SwitchButton()); }, "off on on "},
        {"and shown again",
         [&] {
             ASSERT_TRUE(QTest::qWaitFor([&] { return !SwitchButton().IsSliding(); }, 60000));
             fw::testing::Click(SwitchButton());
         },
         allOn},
        {"no row selected", [&] { FoldersList().SetListIndex(-1); }, allOff},
        {"another row selected", [&] { FoldersList().SetListIndex(1); }, allOn},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        ASSERT_NO_FATAL_FAILURE(change.make());
        ASSERT_NO_FATAL_FAILURE(RunPosted());
        EXPECT_EQ(told(), change.told);
    }
    EXPECT_EQ(fileMenuOpenings.Count(), 0);
}

// What a reader is told of Copy and Clear follows the focus inside the main
// window, though nobody opens the Edit menu: on while the list has it with a
// row selected, off once Tab has taken it on to the item's switch, which
// serves neither, and on again once Shift+Tab has brought it back.
TEST_F(MainMenuReaderTest, CopyAndClearAreToldAsTheFocusMovesByTabWithoutTheMenuOpened) {
    AddItem(QStringLiteral("Alpha"));
    AddItem(QStringLiteral("Beta"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const MenuOpenings editMenuOpenings("UntitledMenu0");
    const auto told = [&] { return Told("Edit", {"Copy", "Clear"}); };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        fw::testing::PressKey(nullptr, k, modifiers);
    };
    // Tab, or Shift+Tab (Backtab), until the control has the focus.
    const auto tabTo = [&](const fw::Control& control, Qt::Key tab, Qt::KeyboardModifiers modifiers) {
        for (int i = 0; i < 12 && window->FocusControl() != &control; ++i) key(tab, modifiers);
        ASSERT_EQ(window->FocusControl(), &control);
    };

    ASSERT_EQ(window->FocusControl(), &FoldersList());
    key(Qt::Key_Home);
    ASSERT_EQ(FoldersList().ListIndex(), 0);
    ASSERT_NO_FATAL_FAILURE(RunPosted());
    EXPECT_EQ(told(), "on on ");
    ASSERT_NO_FATAL_FAILURE(tabTo(SwitchButton(), Qt::Key_Tab, Qt::NoModifier));
    ASSERT_NO_FATAL_FAILURE(RunPosted());
    EXPECT_EQ(told(), "off off ");
    ASSERT_NO_FATAL_FAILURE(tabTo(FoldersList(), Qt::Key_Backtab, Qt::ShiftModifier));
    ASSERT_NO_FATAL_FAILURE(RunPosted());
    EXPECT_EQ(told(), "on on ");
    EXPECT_EQ(editMenuOpenings.Count(), 0);
}
