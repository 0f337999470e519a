#include "support/ShellTestSupport.h"

#include "app/App.h"
#include "app/AppStartup.h"
#include "framework/core/Exceptions.h"
#include "prefswindow/PrefsWindow.h"

#include <QAction>
#include <QMenu>

class MainMenuTest : public ShellTest {};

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
