/*
 * Tests the Window menu: its five fixed commands, the items it adds and removes as windows open
 * and close, and the handlers it attaches to them. Windows here come from the fixture's recording
 * window class, which logs its own events. Menu() is the Window menu of the bar the fixture
 * installs. The last test swaps the current menu bar and restores a fresh one before it ends, so
 * later tests again find a listing Window menu.
 */
#include "support/MenuWindowTestSupport.h"

#include "support/ControlsTestSupport.h"
#include "controls/DBCModule.h"
#include "controls/WindowMenuHandlers.h"

#include <memory>

namespace {

// Collects the names of every child in menu order, so a whole layout can be compared in one
// expectation.
QStringList ChildNames(const fw::MenuItem& menu) {
    QStringList names;
    for (int i = 0; i < menu.Count(); ++i) names << menu.Item(i)->Name();
    return names;
}

QStringList WindowItemShortcuts(const WindowMenuItem& menu) {
    QStringList shortcuts;
    // Starts at index 5 to skip the five fixed commands. From there on, every child is an item for
    // one listed window.
    for (int i = 5; i < menu.Count(); ++i) shortcuts << menu.Item(i)->Shortcut();
    return shortcuts;
}

}  // namespace

class WindowMenuItemTest : public MenuWindowTest {};

TEST_F(WindowMenuItemTest, AFreshMenuHoldsItsFiveCommandsOnly) {
    WindowMenuItem menu;
    EXPECT_EQ(ChildNames(menu), QStringList({"WindowMinimizeWindow", "WindowZoomWindow", "WindowSeparator1",
                                             "WindowBringAllToFront", "WindowSeparator3"}));
    const QStringList texts{"Minimize", "Zoom", "-", "Bring All To Front", "-"};
    const QStringList shortcuts{"Cmd+M", "Control+Command+Z", "", "", ""};
    for (int i = 0; i < 5; ++i) {
        auto* item = dynamic_cast<NotifyingMenuItem*>(menu.Item(i));
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->Text(), texts[i]);
        EXPECT_EQ(item->Shortcut(), shortcuts[i]);
        // Index 3, Bring All To Front, is the only fixed item that comes with a handler; Minimize
        // and Zoom get theirs only as windows are listed.
        EXPECT_EQ(item->HandlerCount(), i == 3 ? 1 : 0);
        EXPECT_EQ(item->ParentMenu, nullptr);
    }
    EXPECT_EQ(menu.WindowsCount(), 0);
    EXPECT_EQ(menu.WindowMinimizeWindow(), menu.Item(0));
    EXPECT_EQ(menu.WindowZoomWindow(), menu.Item(1));
    EXPECT_EQ(menu.WindowBringAllToFront(), menu.Item(3));
    // This menu has no Iconize item, so asking for it throws instead of answering null.
    EXPECT_THROW(menu.WindowIconizeWindow(), EnsureException);
    EXPECT_EQ(menu.MenuIndex(menu.WindowZoomWindow()), 1);
    NotifyingMenuItem stranger;
    // An item that is not in the menu yields 0, the same answer as the first item's index.
    EXPECT_EQ(menu.MenuIndex(&stranger), 0);
    // The menu bar's own Window menu is its third menu.
    EXPECT_EQ(Menu().MenuIndex(nullptr), 2);
    EXPECT_EQ(menu.MenuIndex(nullptr), 0);  // not in the bar
}

TEST_F(WindowMenuItemTest, WindowsAreListedWhileOpenWithTheirNumberKept) {
    WindowMenuItem& menu = Menu();
    // Other tests or the fixture may already have windows listed, so counts are taken relative to
    // this starting size.
    const int before = menu.Count();
    auto a = std::make_shared<RecordingMenuWindow>("Alpha");
    auto b = std::make_shared<RecordingMenuWindow>("Beta");
    auto c = std::make_shared<RecordingMenuWindow>("Gamma");
    a->Show();
    b->Show();
    EXPECT_EQ(menu.WindowsCount(), 2);
    ASSERT_EQ(menu.Count(), before + 2);
    // A window's item is named after its handle, and its text is the window's title.
    EXPECT_EQ(menu.Item(before)->Name(), QStringLiteral("Window%1").arg(a->Handle()));
    EXPECT_EQ(menu.Item(before)->Text(), "Alpha");
    EXPECT_EQ(WindowItemShortcuts(menu), QStringList({"Option+Command1", "Option+Command2"}));
    // Minimize and Zoom carry one handler per window, in listing order.
    for (NotifyingMenuItem* shared : {menu.WindowMinimizeWindow(), menu.WindowZoomWindow()}) {
        ASSERT_EQ(shared->HandlerCount(), 2);
        EXPECT_EQ(std::dynamic_pointer_cast<WindowMenuHandlerOf>(shared->HandlerAt(0))->ServedWindow(), a.get());
        EXPECT_EQ(std::dynamic_pointer_cast<WindowMenuHandlerOf>(shared->HandlerAt(1))->ServedWindow(), b.get());
    }
    // Three handlers serve one window: one on Minimize, one on Zoom, and one more.
    EXPECT_EQ(menu.HandlersOf(a.get()).size(), 3U);

    // Listing twice and unlisting an absent window are both no-ops: neither changes the count nor
    // adds or drops handlers.
    menu.AddWindowToMenu(a.get());  // listed already
    EXPECT_EQ(menu.WindowsCount(), 2);
    EXPECT_EQ(menu.WindowMinimizeWindow()->HandlerCount(), 2);
    menu.RemoveWindowFromMenu(c.get());  // never listed
    EXPECT_EQ(menu.WindowsCount(), 2);

    c->Show();
    a->Close();
    EXPECT_EQ(menu.WindowsCount(), 2);
    EXPECT_EQ(menu.WindowMinimizeWindow()->HandlerCount(), 2);
    EXPECT_TRUE(menu.HandlersOf(a.get()).empty());
    // Closing Alpha drops its item but does not renumber the others, so Beta keeps 2 and Gamma
    // keeps 3.
    EXPECT_EQ(WindowItemShortcuts(menu), QStringList({"Option+Command2", "Option+Command3"}));
    // Count plus one, not the lowest free number: the new window shares Gamma's.
    auto d = std::make_shared<RecordingMenuWindow>("Delta");
    // Two windows are listed, so Delta takes 2 + 1 = 3. That duplicates Gamma's shortcut.
    d->Show();
    EXPECT_EQ(WindowItemShortcuts(menu), QStringList({"Option+Command2", "Option+Command3", "Option+Command3"}));
    for (auto* w : {b.get(), c.get(), d.get()}) w->Close();
    EXPECT_EQ(menu.WindowsCount(), 0);
    // Once the last window closes, the menu is back to its starting items, and Bring All To Front
    // still holds its single handler.
    EXPECT_EQ(menu.Count(), before);
    EXPECT_EQ(menu.WindowMinimizeWindow()->HandlerCount(), 0);
    EXPECT_EQ(menu.WindowBringAllToFront()->HandlerCount(), 1);
}

TEST_F(WindowMenuItemTest, ListingComesBeforeTheWindowsOpenAndTakingOutBeforeItsClose) {
    QStringList log;
    auto prefs = std::make_shared<RecordingMenuWindow>("Preferences", &log);
    prefs->Show();
    // The window is already in the menu when its open event runs.
    EXPECT_TRUE(prefs->listedAtOpen);
    prefs->Close();
    // By the time its close event runs, it has already been taken out.
    EXPECT_FALSE(prefs->listedAtClose);
    // The log shows the close is offered for cancelling first, and the close itself comes last.
    EXPECT_EQ(log, QStringList({"Preferences open", "Preferences cancelclose", "Preferences close"}));
}

TEST_F(WindowMenuItemTest, ReopeningAWindowBesideAnotherGivesItTheSameNumber) {
    auto main = std::make_shared<RecordingMenuWindow>("Veilnest");
    main->Show();
    for (int round = 0; round < 2; ++round) {
        auto prefs = std::make_shared<RecordingMenuWindow>("Preferences");
        prefs->Show();
        // With the main window as number 1, each new Preferences window gets 1 + 1 = 2, because
        // the earlier one was unlisted on close.
        EXPECT_EQ(WindowItemShortcuts(Menu()).last(), "Option+Command2") << round;
        prefs->Close();
    }
}

TEST_F(WindowMenuItemTest, ItemTextsAreTheTitlesFirst31Characters) {
    // A 40-character title whose first five characters are "Forty". Only its first 31 characters
    // become the item text.
    const QString forty = QString(40, QLatin1Char('x')).replace(0, 5, QStringLiteral("Forty"));
    const struct {
        QString title;
        QString text;
    } cases[] = {{forty, forty.left(31)}, {QString(31, 'y'), QString(31, 'y')}, {"Short", "Short"}, {"", ""}};
    for (const auto& c : cases) {
        auto w = std::make_shared<RecordingMenuWindow>(c.title);
        w->Show();
        EXPECT_EQ(Menu().Item(Menu().Count() - 1)->Text(), c.text);
        w->SetTitle(QStringLiteral("Renamed"));
        Pass();  // the title is read again at every enabling pass
        EXPECT_EQ(Menu().Item(Menu().Count() - 1)->Text(), "Renamed");
        w->Close();
    }
}

TEST_F(WindowMenuItemTest, NilWindowsAreRefused) {
    // Each of these entry points rejects a null window, raising RequireException instead of
    // returning.
    EXPECT_THROW(Menu().AddWindowToMenu(nullptr), RequireException);
    EXPECT_THROW(Menu().RemoveWindowFromMenu(nullptr), RequireException);
    EXPECT_THROW(MinimizeWindowMenuHandler(nullptr), RequireException);
    EXPECT_THROW(ZoomWindowMenuHandler(nullptr), RequireException);
    EXPECT_THROW(WindowListMenuHandler(nullptr), RequireException);
}

TEST_F(WindowMenuItemTest, FileCloseClosesAMenuWindowAndAnswersFalse) {
    auto prefs = std::make_shared<RecordingMenuWindow>("Preferences");
    ASSERT_NO_FATAL_FAILURE(ShowActive(*prefs));
    // File > Close on a menu window closes it and answers false.
    EXPECT_FALSE(prefs->MenuFileClose());
    EXPECT_TRUE(prefs->IsClosed());

    auto other = std::make_shared<RecordingMenuWindow>("Other");
    ASSERT_NO_FATAL_FAILURE(ShowActive(*other));
    // Ctrl+W reaches the same close through the shortcut.
    QTest::keyClick(other->Widget(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(other->IsClosed());
    EXPECT_EQ(Menu().WindowsCount(), 0);
}

TEST_F(WindowMenuItemTest, AWindowDestroyedWithoutClosingLeavesTheMenu) {
    {
        RecordingMenuWindow w("Short-lived");
        w.EnsureOpen();
        // EnsureOpen lists a window that lives on the stack, without calling Show.
        EXPECT_TRUE(Menu().IsListed(&w));
    }
    // Leaving the scope destroys the window without a Close. Its item and its handlers go anyway.
    EXPECT_EQ(Menu().WindowsCount(), 0);
    EXPECT_EQ(Menu().WindowMinimizeWindow()->HandlerCount(), 0);
}

namespace {

// Records its own Open and Close and nothing else.
class PlainMenuWindow : public MenuWindow {
public:
    // The log pointer is not owned, so the list must outlive the window.
    explicit PlainMenuWindow(QStringList* log) : mLog(log) { SetTitle(QStringLiteral("Plain")); }

protected:
    void OpenEvent() override { mLog->append(QStringLiteral("open")); }
    void CloseEvent() override { mLog->append(QStringLiteral("close")); }

private:
    QStringList* mLog;
};

}  // namespace

TEST_F(WindowMenuItemTest, AMenuWindowTheWindowMenuCannotListEndsWithTheException) {
    // This bar has a menu, but none named WindowMenu.
    auto withoutWindowMenu = std::make_shared<fw::MenuBar>();
    auto file = std::make_shared<fw::MenuItem>();
    file->SetName(QStringLiteral("UntitledMenu2"));
    withoutWindowMenu->Append(file);
    auto ofAnotherClass = std::make_shared<fw::MenuBar>();
    auto plain = std::make_shared<fw::MenuItem>();
    // The name matches, but the item is a plain fw::MenuItem, not a WindowMenuItem, so the type
    // check fails instead of the null check.
    plain->SetName(QStringLiteral("WindowMenu"));
    ofAnotherClass->Append(plain);
    const struct {
        const char* what;
        std::shared_ptr<fw::MenuBar> bar;
        bool typeMismatch;
    } cases[] = {{"no menu bar", nullptr, false},
                 {"no Window menu", withoutWindowMenu, false},
                 {"a Window menu of another class", ofAnotherClass, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList log;
        // A null bar pointer stands for having no menu bar at all.
        fw::MenuBar::SetCurrent(c.bar);
        auto opening = std::make_shared<PlainMenuWindow>(&log);
        if (c.typeMismatch) {
            EXPECT_THROW(opening->EnsureOpen(), fw::TypeMismatchException);
        } else {
            EXPECT_THROW(opening->EnsureOpen(), fw::NilObjectException);
        }
        // The listing fails before the open event, so the subclass logs nothing.
        EXPECT_TRUE(log.isEmpty()) << "the subclass never opened";

        // Listed while the bar had its Window menu, closed once it has none.
        const auto listingBar = std::make_shared<WindowMenuTestBar>();
        fw::MenuBar::SetCurrent(listingBar);
        auto closing = std::make_shared<PlainMenuWindow>(&log);
        closing->EnsureOpen();
        ASSERT_EQ(log, QStringList{"open"});
        // The window was listed under the listing bar; now the bar it must be unlisted from lacks
        // the Window menu.
        fw::MenuBar::SetCurrent(c.bar);
        controlstest::CollectedErrors errors;
        closing->Close();
        // The close reports one RuntimeException through the error collector instead of throwing
        // out of Close, and it stops before the subclass's close event.
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_THROW(std::rethrow_exception(errors.errors.front()), fw::RuntimeException);
        EXPECT_EQ(log, QStringList{"open"}) << "the subclass never closed";
    }
    // Puts back a listing bar so that the next test finds its Window menu.
    fw::MenuBar::SetCurrent(MakeBar());
}
