#include "support/UiTestSupport.h"

#include "framework/core/Exceptions.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/DesktopApplication.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/MenuDispatch.h"
#include "framework/ui/MenuItem.h"
#include "framework/ui/TextField.h"
#include "support/ReaderTestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <memory>
#include <string>

namespace {

using fw::MenuBar;
using fw::MenuItem;
using fw::MenuItemPtr;

class MenuWindow : public fw::Window {
public:
    MenuWindow() : field(*this) {
        SetBounds(100, 100, 300, 200);
        field.SetBounds(10, 10, 200, 22);
    }
    bool enableReveal = false;
    int enablingPasses = 0;
    fw::TextField field;

    void EnableMenuItems() override {
        ++enablingPasses;
        if (enableReveal) MenuBar::Current()->Find("MENUFileReveal")->Enable();
    }
};

// File (Reveal Cmd+R without automatic enabling, Close Cmd+W, Quit Cmd+Q) and Edit (Copy).
std::shared_ptr<MenuBar> MakeBar() {
    auto bar = std::make_shared<MenuBar>();
    auto file = std::make_shared<MenuItem>("FileMenu", "File", "");
    bar->Append(file);
    auto reveal = std::make_shared<MenuItem>("MENUFileReveal", "Reveal", "Cmd+R");
    reveal->SetAutoEnable(false);
    file->Append(reveal);
    file->Append(std::make_shared<MenuItem>("MenuSeparator", "-", ""));
    file->Append(std::make_shared<fw::CloseMenuItem>("MENUFileclose", "Close", "Cmd+W"));
    file->Append(std::make_shared<fw::QuitMenuItem>("MenuFileQuit", "Quit", "Cmd+Q"));
    auto edit = std::make_shared<MenuItem>("EditMenu", "Edit", "");
    bar->Append(edit);
    edit->Append(std::make_shared<MenuItem>("EditCopy", "Copy", "Cmd+C"));
    return bar;
}

class MenuTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        app = std::make_unique<fw::DesktopApplication>();
        bar = MakeBar();
        app->SetMenuBar(bar);
    }
    void TearDown() override {
        UiTest::TearDown();
        app->SetMenuBar(nullptr);
        bar.reset();
        app.reset();
    }
    std::unique_ptr<fw::DesktopApplication> app;
    std::shared_ptr<MenuBar> bar;
};

TEST_F(MenuTest, ShortcutTextsBecomeKeys) {
    struct Case {
        const char* text;
        QKeySequence keys;
    };
    const Case cases[] = {
        {"Cmd+R", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"Control+Command+Z", QKeySequence(Qt::META | Qt::CTRL | Qt::Key_Z)},
        {"Option+Command1", QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_1)},
        {"Cmd+?", QKeySequence(Qt::CTRL | Qt::Key_Question)},
        {"Cmd+,", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"Shift+Cmd+f", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F)},
    };
    for (const Case& c : cases) {
        MenuItem item("x");
        item.SetShortcut(c.text);
        EXPECT_EQ(item.QtAction()->shortcut(), c.keys) << c.text;
        EXPECT_EQ(item.Shortcut(), c.text);
    }
    MenuItem tenth("Tenth window");
    tenth.SetShortcut("Option+Command10");
    EXPECT_TRUE(tenth.QtAction()->shortcut().isEmpty()) << "two digits are no key";
    EXPECT_EQ(tenth.Shortcut(), "Option+Command10");
    for (const char* unreadable : {"Cmd+Nonsense", "Option+Command+Return+X"}) {
        EXPECT_THROW(tenth.SetShortcut(unreadable), fw::InvalidArgumentException) << unreadable;
    }
    MenuItem minimize("Minimize");
    minimize.SetCommandKey("M");
    EXPECT_EQ(minimize.QtAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
}

TEST_F(MenuTest, TreeLookupByNameIgnoresAsciiCase) {
    MenuItem* file = bar->Child("filemenu");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(bar->Child("MENUFileReveal"), nullptr) << "Child looks at direct children only";
    EXPECT_EQ(bar->Find("menufilereveal"), file->Item(0));
    EXPECT_EQ(file->Count(), 4);
    EXPECT_TRUE(file->Item(1)->IsSeparator());
    auto extra = std::make_shared<MenuItem>("Extra", "Extra & More", "");
    file->Insert(1, extra);
    EXPECT_EQ(file->Item(1), extra.get());
    EXPECT_EQ(file->Menu()->actions().at(1), extra->QtAction());
    EXPECT_EQ(extra->QtAction()->text(), "Extra && More") << "an ampersand is shown, not a mnemonic";
    EXPECT_THROW(bar->Append(extra), fw::InvalidArgumentException) << "an item is in one menu only";
    file->Remove(extra.get());
    EXPECT_EQ(file->Count(), 4);
    EXPECT_EQ(extra->Parent(), nullptr);
}

TEST_F(MenuTest, EnablingPassDisablesAllButAutomaticItemsThenAsksTheHandlers) {
    auto window = std::make_shared<MenuWindow>();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    MenuItem* reveal = bar->Find("MENUFileReveal");
    reveal->SetEnabled(true);
    bar->UpdateEnabling();
    EXPECT_FALSE(reveal->Enabled());
    EXPECT_TRUE(bar->Find("MENUFileclose")->Enabled());
    EXPECT_TRUE(bar->Child("FileMenu")->Enabled()) << "the bar's menus stay enabled";
    window->enableReveal = true;
    bar->UpdateEnabling();
    EXPECT_TRUE(reveal->Enabled());
    EXPECT_GE(window->enablingPasses, 2);
}

TEST_F(MenuTest, CommandGoesToFocusedControlThenWindowThenApplication) {
    auto window = std::make_shared<MenuWindow>();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    QStringList handled;
    app->AddMenuHandler("EditCopy", [&] {
        handled << "app";
        return true;
    });
    MenuItem* copy = bar->Find("EditCopy");
    EXPECT_TRUE(copy->Choose());
    window->AddMenuHandler("editcopy", [&] {
        handled << "window";
        return true;
    });
    EXPECT_TRUE(copy->Choose());
    window->field.AddMenuHandler("EDITCOPY", [&] {
        handled << "control";
        return false;  // not handled: the window gets it
    });
    window->field.SetFocus();
    EXPECT_TRUE(copy->Choose());
    EXPECT_EQ(handled, QStringList({"app", "window", "control", "window"}));
}

// Alt and a menu's letter hand the keyboard to the window's menu bar while
// the menu is open, yet the control the focus came from is still the one the
// menus serve: the enabling pass asks it for its items, as it does for a
// click on the menu's title, and a command chosen then, by a reader's Press
// or by Return, goes to it.
TEST_F(MenuTest, WhileTheBarHoldsTheKeyboardTheMenusServeTheControlItTookTheFocusFrom) {
    bar->Child("EditMenu")->SetTextWithAccessKey("&Edit");
    MenuItem* copy = bar->Find("EditCopy");
    copy->SetAutoEnable(false);
    QMenu* edit = bar->Child("EditMenu")->Menu();
    auto window = std::make_shared<MenuWindow>();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    std::string handled;
    window->field.OnEnableMenuItems = [copy] { copy->Enable(); };
    window->field.AddMenuHandler("EditCopy", [&] {
        handled += "control ";
        return true;
    });
    window->AddMenuHandler("EditCopy", [&] {
        handled += "window ";
        return true;
    });
    window->field.SetFocus();
    QAccessibleInterface* told = testsupport::MenuNode(window->Widget(), "Edit", "Copy");
    ASSERT_NE(told, nullptr);

    QTest::keyClick(window->field.Widget(), Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }, 60000));
    ASSERT_NE(qobject_cast<QMenuBar*>(window->Widget()->focusWidget()), nullptr) << "the bar holds the keyboard";
    ASSERT_NO_FATAL_FAILURE(RunPosted());  // the pass the focus's move asks for
    EXPECT_TRUE(copy->QtAction()->isEnabled());
    EXPECT_FALSE(told->state().disabled);
    EXPECT_EQ(edit->activeAction(), copy->QtAction());

    told->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_NO_FATAL_FAILURE(RunPosted());
    EXPECT_EQ(handled, "control ");
    ASSERT_TRUE(edit->isVisible());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(handled, "control control ");
    EXPECT_EQ(window->FocusControl(), &window->field) << "the bar gave the focus back";
}

TEST_F(MenuTest, HandlerOfTheSameNameInOtherCaseReplacesTheFirst) {
    auto window = std::make_shared<MenuWindow>();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    QString which;
    window->AddMenuHandler("MenuFileClose", [&] {
        which = "close";
        return false;
    });
    window->AddMenuHandler("MENUFileclose", [&] {
        which = "quit";
        return true;
    });
    EXPECT_TRUE(bar->Find("MENUFileclose")->Choose());
    EXPECT_EQ(which, "quit");
}

TEST_F(MenuTest, ShortcutFiresOnlyWhenTheEnablingPassEnablesIt) {
    auto window = std::make_shared<MenuWindow>();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    int reveals = 0;
    window->AddMenuHandler("MENUFileReveal", [&] {
        ++reveals;
        return true;
    });
    bar->Find("MENUFileReveal")->SetEnabled(true);  // stale: the pass before the key decides
    QTest::keyClick(window->Widget(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(reveals, 0);
    window->enableReveal = true;
    QTest::keyClick(window->Widget(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(reveals, 1);
}

TEST_F(MenuTest, QuitItemQuitsWhenNobodyHandlesIt) {
    auto window = std::make_shared<MenuWindow>();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    EXPECT_TRUE(bar->Find("MenuFileQuit")->Choose());
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_TRUE(window->IsClosed());
}

// Only document windows show the bar, yet Close and Quit answer their keys
// in any window: a window without a handler of Close (a dialog, a sheet)
// closes, one with a handler has it run once and nothing else closes.
TEST_F(MenuTest, CloseAndQuitKeysWorkInEveryWindowAndFireOnce) {
    auto document = std::make_shared<MenuWindow>();
    int closeHandled = 0;
    document->AddMenuHandler("MenuFileClose", [&] {
        ++closeHandled;
        return false;  // as a window of the Window menu answers, after closing itself
    });
    ASSERT_NO_FATAL_FAILURE(ShowActive(*document));
    const auto pressClose = [](fw::Window& window) {
        window.Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.Widget()));
        fw::testing::PressKey(window.Widget(), Qt::Key_W, Qt::ControlModifier);
    };

    const struct {
        const char* name;
        fw::Window::Kind kind;
        bool modal;
    } cases[] = {{"a dialog", fw::Window::Kind::MovableModal, false},
                 {"a modal dialog", fw::Window::Kind::MovableModal, true},
                 {"a sheet", fw::Window::Kind::Sheet, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_shared<fw::Window>(c.kind);
        window->SetSize(200, 100);
        if (c.modal) {
            fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
                ASSERT_NO_FATAL_FAILURE(pressClose(*modal.window));
                EXPECT_TRUE(modal.window->IsClosed());
            });
            if (c.kind == fw::Window::Kind::Sheet) {
                window->ShowModalWithin(*document);
            } else {
                window->ShowModal();
            }
        } else {
            ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
            ASSERT_NO_FATAL_FAILURE(pressClose(*window));
        }
        EXPECT_TRUE(window->IsClosed());
        EXPECT_FALSE(document->IsClosed());
        EXPECT_EQ(closeHandled, 0) << "the window behind heard nothing";
    }

    ASSERT_NO_FATAL_FAILURE(pressClose(*document));
    EXPECT_EQ(closeHandled, 1);
    EXPECT_FALSE(document->IsClosed()) << "its handler closes it its own way, or not";
    EXPECT_FALSE(app->QuitRequested());

    auto dialog = std::make_shared<fw::Window>(fw::Window::Kind::MovableModal);
    ASSERT_NO_FATAL_FAILURE(ShowActive(*dialog));
    fw::testing::PressKey(dialog->Widget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_TRUE(dialog->IsClosed());
    EXPECT_TRUE(document->IsClosed());
}

// What a reader is told of a menu item holds as windows come and go: a menu's
// action sits in the bar of every document window, and the item answers from
// the active window's bar, or from one that is still there and shown, not
// from the one it was first found in, hidden or gone with its window. It is
// named by its text without the access key's mark, which is its accelerator
// when it has no shortcut.
TEST_F(MenuTest, AMenuItemIsToldFromTheActiveWindowsBarOrOneStillThereAsWindowsComeAndGo) {
    bar->Child("FileMenu")->SetTextWithAccessKey("&File");
    auto first = std::make_shared<MenuWindow>();
    auto second = std::make_shared<MenuWindow>();
    second->SetBounds(450, 100, 300, 200);
    ASSERT_NO_FATAL_FAILURE(ShowActive(*first));
    ASSERT_NO_FATAL_FAILURE(ShowActive(*second));

    QAccessibleInterface* file = testsupport::MenuNode(first->Widget(), "File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->text(QAccessible::Accelerator), QKeySequence(Qt::ALT | Qt::Key_F).toString(QKeySequence::NativeText));
    EXPECT_EQ(file->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::showMenuAction()});
    ASSERT_EQ(file->childCount(), 1);
    QAccessibleInterface* menu = file->child(0);
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
    QAccessibleInterface* quit = testsupport::MenuNode(first->Widget(), "File", "Quit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->parent(), menu);
    EXPECT_EQ(quit->text(QAccessible::Accelerator), QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText));
    EXPECT_EQ(quit->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    EXPECT_EQ(menu->child(1)->role(), QAccessible::Separator);
    EXPECT_TRUE(menu->child(1)->actionInterface()->actionNames().isEmpty());
    bar->Find("MENUFileReveal")->SetEnabled(false);
    EXPECT_TRUE(menu->child(0)->state().disabled);

    // With both shown, the menu is where the active window's bar shows it:
    // its place, its window and its parent there, and its ShowMenu opens it
    // there, whichever window came first.
    QAction* fileAction = bar->Child("FileMenu")->QtAction();
    QMenu* fileMenu = bar->Child("FileMenu")->Menu();
    for (MenuWindow* active : {second.get(), first.get(), second.get()}) {
        SCOPED_TRACE(active == first.get() ? "the first window active" : "the second window active");
        ASSERT_NO_FATAL_FAILURE(ShowActive(*active));
        // Qt's active window, which the bar is chosen by, follows the
        // desktop's once the menu opened before has gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == active->Widget(); }, 60000));
        auto* shown = active->Widget()->findChild<QMenuBar*>();
        ASSERT_NE(shown, nullptr);
        const QRect place = shown->actionGeometry(fileAction).translated(shown->mapToGlobal(QPoint(0, 0)));
        ASSERT_NE(file->parent(), nullptr);
        EXPECT_EQ(file->parent()->object(), shown);
        EXPECT_EQ(file->window(), active->Widget()->windowHandle());
        EXPECT_EQ(file->rect(), place);

        file->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        ASSERT_NO_FATAL_FAILURE(RunPosted());
        ASSERT_TRUE(fileMenu->isVisible());
        EXPECT_EQ(fileMenu->geometry().topLeft(), place.bottomLeft() + QPoint(0, 1)) << "opened under its title";
        fileMenu->hide();
    }

    // Closed, the first window hides its bar at once and lets it go later.
    auto* shown = second->Widget()->findChild<QMenuBar*>();
    ASSERT_NE(shown, nullptr);
    const auto toldFromTheShownBar = [&] {
        ASSERT_TRUE(file->isValid());
        ASSERT_NE(file->parent(), nullptr);
        EXPECT_EQ(file->parent()->object(), shown);
        EXPECT_FALSE(file->state().invisible);
        EXPECT_EQ(file->rect(),
                  shown->actionGeometry(shown->actions().at(0)).translated(shown->mapToGlobal(QPoint(0, 0))));
    };
    first->Close();
    ASSERT_NO_FATAL_FAILURE(toldFromTheShownBar());
    first.reset();
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(toldFromTheShownBar());
    EXPECT_EQ(testsupport::MenuNode(second->Widget(), "File"), file) << "one account per item";
}

// A reader's Press on a menu item, or its ShowMenu on a menu, is answered at
// once and acts from the event loop only where a click could: not while a
// modal window blocks every window whose bar shows the menu, nor when the
// enabling pass a mouse would run in opening the menu leaves the item off.
// A sheet blocks its own window only: another window's bar still opens the
// menus. Once the modal window has gone, the same action works.
TEST_F(MenuTest, AReadersPressOrShowMenuActsOnlyWhereAClickCould) {
    int copies = 0;
    int reveals = 0;
    app->AddMenuHandler("EditCopy", [&] {
        ++copies;
        return true;
    });
    app->AddMenuHandler("MENUFileReveal", [&] {
        ++reveals;
        return true;
    });
    auto document = std::make_shared<MenuWindow>();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*document));
    QAccessibleInterface* copy = testsupport::MenuNode(document->Widget(), "Edit", "Copy");
    QAccessibleInterface* reveal = testsupport::MenuNode(document->Widget(), "File", "Reveal");
    QAccessibleInterface* file = testsupport::MenuNode(document->Widget(), "File");
    ASSERT_TRUE(copy && reveal && file);
    QMenu* fileMenu = bar->Child("FileMenu")->Menu();

    copy->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(copies, 0) << "not inside the reader's request";
    ASSERT_NO_FATAL_FAILURE(RunPosted());
    EXPECT_EQ(copies, 1);

    // Left on by an earlier pass, the item is off in the pass of its turn.
    bar->Find("MENUFileReveal")->SetEnabled(true);
    reveal->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_NO_FATAL_FAILURE(RunPosted());
    EXPECT_EQ(reveals, 0);
    document->enableReveal = true;
    reveal->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_NO_FATAL_FAILURE(RunPosted());
    EXPECT_EQ(reveals, 1);

    std::shared_ptr<MenuWindow> other;
    const struct {
        const char* modal;
        bool otherWindow;  // a second document window, which no sheet blocks
        fw::Window::Kind kind;
        int copiesWhileUp;
    } cases[] = {
        {"an application-modal window", false, fw::Window::Kind::MovableModal, 0},
        {"an application-modal window over two windows", true, fw::Window::Kind::MovableModal, 0},
        {"a sheet over the only window", false, fw::Window::Kind::Sheet, 0},
        {"a sheet over one of two windows", true, fw::Window::Kind::Sheet, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modal);
        if (c.otherWindow) {
            other = std::make_shared<MenuWindow>();
            other->SetBounds(450, 100, 300, 200);
            other->Show();
        }
        copies = 0;
        auto modal = std::make_shared<fw::Window>(c.kind);
        modal->SetSize(200, 100);
        bool answered = false;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& shown) {
            answered = true;
            copy->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            file->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
            ASSERT_NO_FATAL_FAILURE(RunPosted());
            EXPECT_EQ(copies, c.copiesWhileUp);
            EXPECT_EQ(fileMenu->isVisible(), c.copiesWhileUp > 0) << "the menu opens where it can";
            fileMenu->hide();
            shown.window->Close();
        });
        if (c.kind == fw::Window::Kind::Sheet) {
            modal->ShowModalWithin(*document);
        } else {
            modal->ShowModal();
        }
        ASSERT_TRUE(answered);
        ASSERT_NO_FATAL_FAILURE(ShowActive(*document));
        copy->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        file->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        ASSERT_NO_FATAL_FAILURE(RunPosted());
        EXPECT_EQ(copies, c.copiesWhileUp + 1) << "with the modal window gone";
        EXPECT_TRUE(fileMenu->isVisible());
        fileMenu->hide();
        if (other) other->Close();
        other.reset();
    }
}

TEST_F(MenuTest, AWindowShownWithItsFrameAboveTheScreenComesDownOnceFramed) {
    const int availableTop = fw::Screens::AvailableGeometry(0).top();
    auto document = std::make_shared<MenuWindow>();
    // Before it shows, the desktop has told nothing of its title bar.
    EXPECT_FALSE(document->IsFramed());
    EXPECT_EQ(document->TitleBarHeight(), 0);
    document->SetBounds(100, availableTop + 5, 300, 200);  // the menu bar reaches above the area
    document->Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->IsFramed(); }, 60000));
    EXPECT_EQ(document->Widget()->frameGeometry().top(), availableTop);
    EXPECT_EQ(document->Top(), availableTop + document->FrameAboveContent());
    EXPECT_EQ(document->FrameAboveContent(), document->TitleBarHeight() + document->MenuBarHeight());
    EXPECT_EQ(document->Left(), 100);

    // A window that has not shown yet takes the title bar the desktop drew for
    // the shown one, so it can be placed clear of the top before it shows.
    auto second = std::make_shared<MenuWindow>();
    EXPECT_GT(document->TitleBarHeight(), 0) << "the offscreen desktop frames its windows";
    EXPECT_EQ(second->TitleBarHeight(), document->TitleBarHeight());
}

TEST_F(MenuTest, DocumentWindowsShowTheBarAboveTheirContent) {
    auto document = std::make_shared<MenuWindow>();
    auto dialog = std::make_shared<fw::Window>(fw::Window::Kind::MovableModal);
    EXPECT_TRUE(document->ShowsMenuBar());
    EXPECT_FALSE(dialog->ShowsMenuBar());
    document->Show();
    auto* qtBar = document->Widget()->findChild<QMenuBar*>();
    ASSERT_NE(qtBar, nullptr);
    ASSERT_EQ(qtBar->actions().size(), 2);
    EXPECT_EQ(qtBar->actions().at(0)->text(), "File");
    EXPECT_EQ(document->Top(), 100) << "the content area starts below the bar";
    EXPECT_EQ(document->Height(), 200);
    EXPECT_EQ(document->Content()->mapToGlobal(QPoint(0, 0)).y(), 100);
    bar->Append(std::make_shared<MenuItem>("HelpMenu", "Help", ""));
    EXPECT_EQ(qtBar->actions().size(), 3) << "menus added later show in every bar";
}

}  // namespace
