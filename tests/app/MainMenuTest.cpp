#include "support/MainWindowFixture.h"

#include "app/App.h"
#include "app/AppStartup.h"
#include "framework/core/Exceptions.h"
#include "prefswindow/PrefsWindow.h"
#include "support/ReaderTestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <map>
#include <string>

class MainMenuTest : public ShellTest {};

// The menus opened from the keyboard over the program's windows.
class MainMenuKeyboardTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        _ApplicationAddMenuHandlers(*app);
    }

    // A key where the keyboard sends it: to the open menu, else to the focus.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* popup = QApplication::activePopupWidget();
        fw::testing::PressKey(popup != nullptr ? popup : QApplication::focusWidget(), key, modifiers);
    }

    // Escape out of the open menu, and out of the bar's keyboard navigation
    // when the menu leaves the bar in it.
    static void CloseMenu(QMenu* menu) {
        Key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 60000));
        if (qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr) Key(Qt::Key_Escape);
    }

    // Each item of the open menu as its menu shows it ("on" or "off"), and
    // what a reader is told where that differs.
    static std::string Offered(const fw::Window& front, const QString& title, const QMenu& menu) {
        std::string offered;
        for (QAction* action : menu.actions()) {
            const fw::MenuItem* item = fw::MenuItem::OfAction(action);
            if (action->isSeparator() || !action->isVisible() || item == nullptr) continue;
            QAccessibleInterface* node = testsupport::MenuNode(front.Widget(), title, item->Text());
            const bool told = node != nullptr && !node->state().disabled;
            offered += item->Text().toStdString() + (action->isEnabled() ? " on" : " off");
            if (told != action->isEnabled()) offered += told ? " (told on)" : " (told off)";
            offered += "; ";
        }
        return offered;
    }
};

TEST_F(MainMenuTest, TheBarHoldsEveryItemWithItsTextAndShortcut) {
    const MainMenu& bar = theMainMenu();
    const QStringList menus{"UntitledMenu2", "UntitledMenu0", "WindowMenu", "HelpMenu"};
    const QStringList titles{"File", "Edit", "Window", "Help"};
    ASSERT_EQ(bar.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar.Item(i)->Name(), menus[i]);
        EXPECT_EQ(bar.Item(i)->Text(), titles[i]);
    }
    EXPECT_NE(dynamic_cast<WindowMenuItem*>(bar.Item(2)), nullptr);
    EXPECT_EQ(&theMainMenu(), MainMenu::Instance().get());  // one bar

    struct Row {
        const char* menu;
        const char* name;
        const char* text;
        const char* shortcut;
        bool autoEnable;
    };
    const Row rows[] = {
        {"UntitledMenu2", "MENUFileReveal", "Reveal Item in Finder", "Cmd+R", false},
        {"UntitledMenu2", "MENUFileGetInfo", "Item Info", "Cmd+I", false},
        {"UntitledMenu2", "MenuFileUpdateInfo", "Update Item Info", "Cmd+U", false},
        {"UntitledMenu2", "MenuSeparator", "-", "", false},
        {"UntitledMenu2", "MENUFileclose", "Close", "Cmd+W", true},
        {"UntitledMenu2", "MenuFileQuit", "Quit", "Cmd+Q", true},
        {"UntitledMenu0", "EditCut", "Cut", "Cmd+X", false},
        {"UntitledMenu0", "EditCopy", "Copy", "Cmd+C", false},
        {"UntitledMenu0", "EditPaste", "Paste", "Cmd+V", false},
        {"UntitledMenu0", "EditClear", "Clear", "", false},
        // No application menu on this desktop: Preferences ends the Edit menu,
        {"UntitledMenu0", "UntitledSeparator", "-", "", true},
        {"UntitledMenu0", "AppPreferences", "Preferences...", "Cmd+,", true},
        {"HelpMenu", "MenuHelpSupport", "Veilnest Help", "Cmd+?", true},
        {"HelpMenu", "AppVisit", "Visit Dranul", "", true},
        // and Check for Updates and About end the Help menu.
        {"HelpMenu", "UntitledMenu1", "-", "", false},
        {"HelpMenu", "AppCheckforUpdates", "Check for Updates", "", true},
        {"HelpMenu", "AppleAbout", "About Veilnest", "", true},
    };
    QMap<QString, int> position;
    for (const Row& row : rows) {
        const fw::MenuItem* menu = bar.Child(row.menu);
        ASSERT_NE(menu, nullptr) << row.menu;
        const int index = position[row.menu]++;
        const fw::MenuItem* item = menu->Item(index);
        ASSERT_NE(item, nullptr) << row.name;
        EXPECT_EQ(item->Name(), row.name);
        EXPECT_EQ(item->Text(), row.text) << row.name;
        EXPECT_EQ(item->Shortcut(), row.shortcut) << row.name;
        EXPECT_EQ(item->AutoEnable(), row.autoEnable) << row.name;
    }
    for (const QString menu : {"UntitledMenu2", "UntitledMenu0", "HelpMenu"})
        EXPECT_EQ(bar.Child(menu)->Count(), position[menu]) << menu.toStdString();
    EXPECT_NE(dynamic_cast<const fw::QuitMenuItem*>(bar.Find("MenuFileQuit")), nullptr);
    // Close and Quit take their keys to every window, those without the bar too.
    EXPECT_NE(dynamic_cast<const fw::CloseMenuItem*>(bar.Find("MENUFileclose")), nullptr);
    for (const char* name : {"MENUFileclose", "MenuFileQuit"}) EXPECT_TRUE(bar.Find(name)->InEveryWindow()) << name;
    for (const char* name : {"MENUFileReveal", "AppPreferences", "MenuHelpSupport"})
        EXPECT_FALSE(bar.Find(name)->InEveryWindow()) << name;
    // The Window menu holds its own five items only.
    EXPECT_EQ(bar.Child("WindowMenu")->Count(), 5);
    // Keys as typed: Command is Ctrl.
    EXPECT_EQ(bar.Find("AppPreferences")->QtAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(bar.Find("MenuHelpSupport")->QtAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Question));
    EXPECT_EQ(bar.Find("WindowZoomWindow")->QtAction()->shortcut(),
              QKeySequence(Qt::CTRL | Qt::META | Qt::Key_Z));
}

// The menus' titles underline their access keys, which open them with Alt
// from a window's bar; the marks stay out of the texts the program reads.
TEST_F(MainMenuTest, AltAndTheUnderlinedLetterOpensEachMenu) {
    const struct {
        const char* menu;
        Qt::Key key;
        const char* shown;
    } menus[] = {{"UntitledMenu2", Qt::Key_F, "&File"},
                 {"UntitledMenu0", Qt::Key_E, "&Edit"},
                 {"WindowMenu", Qt::Key_W, "&Window"},
                 {"HelpMenu", Qt::Key_H, "&Help"}};
    auto window = std::make_shared<RecordingMenuWindow>("Veilnest");
    ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    // The window's title is shown as it stands in the Window menu.
    auto ampersand = std::make_shared<RecordingMenuWindow>("Tom & Jerry");
    ampersand->Show();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    for (const auto& m : menus) {
        SCOPED_TRACE(m.menu);
        fw::MenuItem* menu = theMainMenu().Child(QString::fromLatin1(m.menu));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->QtAction()->text(), m.shown);
        EXPECT_EQ(menu->Text(), QString::fromLatin1(m.shown).mid(1));
        ASSERT_FALSE(menu->Menu()->isVisible());
        QTest::keyClick(window->Widget(), m.key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->Menu()->isVisible(); }, 60000));
        QTest::keyClick(menu->Menu(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->Menu()->isVisible(); }, 60000));
        // Out of the bar's keyboard navigation too.
        if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, Qt::Key_Escape);
    }
    const fw::MenuItem* listed = nullptr;
    const fw::MenuItem& windows = *theMainMenu().Child(QStringLiteral("WindowMenu"));
    for (int i = 0; i < windows.Count(); ++i) {
        if (windows.Item(i)->Text() == QStringLiteral("Tom & Jerry")) listed = windows.Item(i);
    }
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->QtAction()->text(), QStringLiteral("Tom && Jerry"));
    ampersand->Close();
}

TEST_F(MainMenuTest, WithNothingToActOnTheItemsWithoutAutomaticEnablingAreOff) {
    Pass();
    for (const char* name : {"MENUFileReveal", "MENUFileGetInfo", "MenuFileUpdateInfo", "EditCut", "EditCopy",
                             "EditPaste", "EditClear"})
        EXPECT_FALSE(theMainMenu().Find(name)->Enabled()) << name;
    for (const char* name : {"MENUFileclose", "MenuFileQuit", "AppPreferences", "MenuHelpSupport", "AppVisit",
                             "AppCheckforUpdates", "AppleAbout"})
        EXPECT_TRUE(theMainMenu().Find(name)->Enabled()) << name;
    for (int i = 0; i < theMainMenu().Count(); ++i) EXPECT_TRUE(theMainMenu().Item(i)->Enabled());
}

TEST_F(MainMenuTest, ItemAccessorsLookInTheApplicationsCurrentBar) {
    using Accessor = fw::MenuItem* (*)();
    const std::pair<Accessor, const char*> accessors[] = {{MENUFileReveal, "MENUFileReveal"},
                                                         {MENUFileGetInfo, "MENUFileGetInfo"},
                                                         {MenuFileUpdateInfo, "MenuFileUpdateInfo"},
                                                         {EditCopy, "EditCopy"},
                                                         {EditClear, "EditClear"}};
    for (const auto& [accessor, name] : accessors) EXPECT_THROW(accessor(), fw::NilObjectException) << name;
    App app;
    for (const auto& [accessor, name] : accessors) EXPECT_EQ(accessor(), theMainMenu().Find(name)) << name;
    app.SetMenuBar(std::make_shared<fw::MenuBar>());  // a bar without those items
    for (const auto& [accessor, name] : accessors) EXPECT_EQ(accessor(), nullptr) << name;
    app.SetMenuBar(nullptr);
    for (const auto& [accessor, name] : accessors) EXPECT_THROW(accessor(), fw::NilObjectException) << name;
}

TEST_F(MainMenuTest, CtrlCommaOpensThePreferences) {
    fw::MenuBar::SetCurrent(nullptr);  // start-up sets its own
    ASSERT_EQ(_Startup(), 0);
    // Whatever the outcome, the windows close and start-up's objects go.
    struct Release {
        ~Release() {
            for (fw::Window* window : fw::WindowList::Windows()) window->Close();
            QApplication::processEvents();
            _ReleaseApp();
        }
    } release;
    auto window = std::make_shared<RecordingMenuWindow>("Veilnest");
    ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    ASSERT_EQ(theApp().PrefsWin(), nullptr);
    QTest::keyClick(window->Widget(), Qt::Key_Comma, Qt::ControlModifier);
    const std::shared_ptr<PrefsWindow> prefs = theApp().PrefsWin();
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(prefs->Visible());
    EXPECT_FALSE(window->IsClosed());
    prefs->Close();
    EXPECT_EQ(theApp().PrefsWin(), nullptr);
}

// With the list focused and a row selected, Alt+E offers what a click on
// Edit finds, though the menu bar holds the keyboard while the menu is open:
// Copy and Clear are available, shown and told so, Down goes from Copy to
// Clear past Paste, and Return there removes the selected row and no other.
// A reader's Press on Clear while the menu is open so removes the row then
// selected.
TEST_F(MainMenuKeyboardTest, AltEOffersCopyAndClearAndReturnOnClearRemovesTheSelectedRow) {
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"}) AddItem(QString::fromLatin1(name));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_EQ(window->FocusControl(), &FoldersList());
    Key(Qt::Key_Home);
    Key(Qt::Key_Down);
    ASSERT_EQ(FoldersList().ListIndex(), 1);
    QMenu* edit = theMainMenu().Child(QStringLiteral("UntitledMenu0"))->Menu();
    const auto told = [&](const char* name) {
        return testsupport::MenuItemTold(window->Widget(), QStringLiteral("Edit"), QString::fromLatin1(name));
    };
    const auto rows = [&] {
        QStringList names;
        for (int row = 0; row < FoldersList().ListCount(); ++row) names << FoldersList().Cell(row, 0);
        QStringList items;
        for (const auto& item : app->sf) items << item->FolderTitle();
        return (names.join(' ') + " | " + items.join(' ')).toStdString();
    };
    const auto openEdit = [&] {
        Key(Qt::Key_E, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }, 60000));
        ASSERT_NE(qobject_cast<QMenuBar*>(window->Widget()->focusWidget()), nullptr) << "the bar holds the keyboard";
        ASSERT_NO_FATAL_FAILURE(RunPosted());  // the pass the focus's move asks for
    };

    ASSERT_NO_FATAL_FAILURE(openEdit());
    EXPECT_STREQ(told("Copy"), "on");
    EXPECT_STREQ(told("Clear"), "on");
    const QAction* clear = theMainMenu().Find(QStringLiteral("EditClear"))->QtAction();
    EXPECT_TRUE(clear->isEnabled());
    ASSERT_NE(edit->activeAction(), nullptr);
    EXPECT_EQ(edit->activeAction()->text(), QStringLiteral("Copy"));
    Key(Qt::Key_Down);
    ASSERT_NE(edit->activeAction(), nullptr);
    EXPECT_EQ(edit->activeAction(), clear) << edit->activeAction()->text().toStdString();
    Key(Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(rows(), "Alpha Gamma Delta | Alpha Gamma Delta");
    EXPECT_EQ(window->FocusControl(), &FoldersList());

    const int selected = FoldersList().ListIndex();
    ASSERT_GE(selected, 0);
    const QString next = FoldersList().Cell(selected, 0);
    ASSERT_NO_FATAL_FAILURE(openEdit());
    QAccessibleInterface* clearNode = testsupport::MenuNode(window->Widget(), QStringLiteral("Edit"),
                                                            QStringLiteral("Clear"));
    ASSERT_NE(clearNode, nullptr);
    clearNode->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_NO_FATAL_FAILURE(RunPosted());
    QStringList left{"Alpha", "Gamma", "Delta"};
    left.removeOne(next);
    EXPECT_EQ(rows(), (left.join(' ') + " | " + left.join(' ')).toStdString());
    if (edit->isVisible()) {  // a reader's Press leaves the menu to the user
        ASSERT_NO_FATAL_FAILURE(CloseMenu(edit));
    }
}

// Each menu offers the same items however it is opened: by a click on its
// title, by Alt and its letter, which hand the keyboard to the menu bar, or
// by a reader's ShowMenu; over the main window with the list focused and a
// row selected, and over the preferences. What a menu shows of each item is
// what a reader is told of it.
TEST_F(MainMenuKeyboardTest, EachMenuOffersTheSameItemsHoweverItIsOpened) {
    AddItem(QStringLiteral("Alpha"));
    AddItem(QStringLiteral("Beta"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Key(Qt::Key_Home);
    ASSERT_EQ(FoldersList().ListIndex(), 0);

    const struct Menu {
        const char* name;
        const char* title;
        Qt::Key key;
    } menus[] = {{"UntitledMenu2", "File", Qt::Key_F},
                 {"UntitledMenu0", "Edit", Qt::Key_E},
                 {"WindowMenu", "Window", Qt::Key_W},
                 {"HelpMenu", "Help", Qt::Key_H}};
    const struct Way {
        const char* name;
        std::function<void(fw::Window& front, const Menu& menu)> open;
    } ways[] = {
        {"a click on its title",
         [](fw::Window& front, const Menu& m) {
             auto* shown = front.Widget()->findChild<QMenuBar*>();
             ASSERT_NE(shown, nullptr);
             QAction* title = theMainMenu().Child(QString::fromLatin1(m.name))->QtAction();
             QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, shown->actionGeometry(title).center());
         }},
        {"Alt and its letter", [](fw::Window&, const Menu& m) { Key(m.key, Qt::AltModifier); }},
        {"a reader's ShowMenu",
         [](fw::Window& front, const Menu& m) {
             QAccessibleInterface* title = testsupport::MenuNode(front.Widget(), QString::fromLatin1(m.title));
             ASSERT_NE(title, nullptr);
             title->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
         }},
    };
    const struct {
        const char* name;
        std::function<fw::Window*()> front;
        // The Edit menu as a click finds it there.
        std::string edit;
    } windows[] = {
        {"the main window",
         [&]() -> fw::Window* {
             EXPECT_NO_FATAL_FAILURE(ShowActive(*window));
             return window.get();
         },
         "Cut off; Copy on; Paste off; Clear on; Preferences... on; "},
        {"the preferences",
         [&]() -> fw::Window* {
             app->ShowPrefs(0);
             if (app->PrefsWin() != nullptr) {
                 EXPECT_NO_FATAL_FAILURE(ShowActive(*app->PrefsWin()));
             }
             return app->PrefsWin().get();
         },
         "Cut off; Copy off; Paste off; Clear off; Preferences... on; "},
    };
    for (const auto& w : windows) {
        fw::Window* front = w.front();
        ASSERT_NE(front, nullptr);
        const fw::Control* focused = front->FocusControl();
        ASSERT_NE(focused, nullptr) << w.name;
        for (const Menu& m : menus) {
            QMenu* menu = theMainMenu().Child(QString::fromLatin1(m.name))->Menu();
            std::map<std::string, std::string> offered;
            for (const Way& way : ways) {
                SCOPED_TRACE(std::string(w.name) + ", " + m.title + ", " + way.name);
                ASSERT_NO_FATAL_FAILURE(way.open(*front, m));
                ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 60000));
                ASSERT_NO_FATAL_FAILURE(RunPosted());  // what the opening asked for
                offered[way.name] = Offered(*front, QString::fromLatin1(m.title), *menu);
                ASSERT_NO_FATAL_FAILURE(CloseMenu(menu));
                ASSERT_EQ(front->FocusControl(), focused) << "the focus back where it was";
            }
            SCOPED_TRACE(std::string(w.name) + ", " + m.title);
            const std::string& clicked = offered[ways[0].name];
            EXPECT_FALSE(clicked.empty());
            if (std::string(m.title) == "Edit") {
                EXPECT_EQ(clicked, w.edit);
            }
            for (const Way& way : ways) EXPECT_EQ(offered[way.name], clicked) << way.name;
        }
    }
    app->PrefsWin()->Close();
}

// A menu opened from the keyboard takes the focus and gives it back as it
// came: the list that Tab brought the focus to shows its ring again once the
// menu is left, by Escape or by choosing an item.
TEST_F(MainMenuKeyboardTest, AMenuLeftGivesTheFocusBackWithItsRing) {
    AddItem(QStringLiteral("Alpha"));
    AddItem(QStringLiteral("Beta"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const auto ring = [&] { return EdgeHighlightPixels(Grab(FoldersList().Widget()), 2); };
    const int band = 4 * (FoldersList().Width() + FoldersList().Height());
    // Tab on and back again brings the focus to the list by the keyboard.
    Key(Qt::Key_Tab);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(window->FocusControl(), &FoldersList());
    ASSERT_GT(ring(), band * 9 / 10);
    QMenu* edit = theMainMenu().Child(QStringLiteral("UntitledMenu0"))->Menu();
    const struct {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"Escape", [&] { ASSERT_NO_FATAL_FAILURE(CloseMenu(edit)); }},
        {"Copy chosen", [&] { Key(Qt::Key_Return); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Key(Qt::Key_E, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }, 60000));
        ASSERT_NO_FATAL_FAILURE(way.leave());
        ASSERT_FALSE(edit->isVisible());
        ASSERT_EQ(window->FocusControl(), &FoldersList());
        EXPECT_TRUE(FoldersList().KeyboardFocused());
        EXPECT_GT(ring(), band * 9 / 10) << "the list's ring went with the menu";
    }
}
