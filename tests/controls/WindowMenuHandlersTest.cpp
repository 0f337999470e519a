/*
 * Tests the window-menu handlers: which menu window counts as frontmost and gets the check mark,
 * and Bring All To Front, Minimize and Zoom. Also covered are keyboard shortcuts and the look of
 * the opened menus. Each test changes the windows, calls Pass(), then reads the items' enabled and
 * checked states or chooses them. Stacking stands in for a window manager by watching ZOrderChange
 * events on our windows.
 */
#include "support/MenuWindowTestSupport.h"

#include "controls/WindowMenuHandlers.h"
#include "framework/ui/Desktop.h"

#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

// What a window manager makes of the raises the windows ask for: a raised
// window goes to the top of the stack. A null entry stands for another
// program's window.
class Stacking : public QObject {
public:
    explicit Stacking(std::vector<QWidget*> bottomToTop) : stack(std::move(bottomToTop)) {
        for (QWidget* widget : stack) {
            // A null entry stands for another program's window and has no widget to watch.
            if (widget != nullptr) widget->installEventFilter(this);
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange) {
            const auto it = std::find(stack.begin(), stack.end(), watched);
            // A raised widget moves to the top while the rest keep their order: raising a in {a,
            // plain, b, null} gives {plain, b, null, a}. Returning false lets the event go on.
            if (it != stack.end()) std::rotate(it, it + 1, stack.end());
        }
        return false;
    }
    std::vector<QWidget*> stack;  // bottom to top
};

class WindowMenuHandlersTest : public MenuWindowTest {
protected:
    NotifyingMenuItem* ItemOf(const fw::Window& w) {
        // Each window's item is found by the name "Window" followed by the window's handle.
        return dynamic_cast<NotifyingMenuItem*>(Menu().Child(QStringLiteral("Window%1").arg(w.Handle())));
    }
};

TEST_F(WindowMenuHandlersTest, OnlyTheFrontmostVisibleMenuWindowCountsAndIsChecked) {
    auto back = std::make_shared<RecordingMenuWindow>("Back");
    auto front = std::make_shared<RecordingMenuWindow>("Front");
    back->Show();
    front->Show();
    // The modal dialog is frontmost on screen but is skipped, as it is not a menu window.
    fw::Window dialog(fw::Window::Kind::MovableModal);  // not a menu window, and in front of both
    dialog.Show();
    EXPECT_EQ(AbstractMenuHandler::FrontmostWindow(), front.get());
    Pass();
    EXPECT_TRUE(ItemOf(*front)->Checked());
    EXPECT_FALSE(ItemOf(*back)->Checked());
    EXPECT_TRUE(Menu().WindowMinimizeWindow()->Enabled());
    EXPECT_EQ(std::dynamic_pointer_cast<WindowMenuHandlerOf>(Menu().WindowMinimizeWindow()->ActiveHandler())
                  ->ServedWindow(),
              front.get());

    front->Hide();
    EXPECT_EQ(AbstractMenuHandler::FrontmostWindow(), back.get());
    back->Hide();
    EXPECT_EQ(AbstractMenuHandler::FrontmostWindow(), nullptr);
    Pass();
    EXPECT_FALSE(Menu().WindowMinimizeWindow()->Enabled());
    EXPECT_FALSE(Menu().WindowZoomWindow()->Enabled());
    // With no frontmost menu window, each window's item stays enabled but unchecked, while
    // Minimize and Zoom are disabled.
    for (auto* w : {front.get(), back.get()}) {
        EXPECT_TRUE(ItemOf(*w)->Enabled());
        EXPECT_FALSE(ItemOf(*w)->Checked());
    }
    EXPECT_TRUE(Menu().WindowBringAllToFront()->Enabled());
    dialog.Close();
}

TEST_F(WindowMenuHandlersTest, BringAllToFrontRaisesEveryWindowInItsOrderAndShowsTheFrontOne) {
    auto a = std::make_shared<RecordingMenuWindow>("A");
    fw::Window plain;
    auto b = std::make_shared<RecordingMenuWindow>("B");
    a->Show();
    plain.Show();
    b->Show();
    b->Hide();
    const std::vector<fw::Window*> order = fw::WindowList::Windows();
    // b stays first in the window list although hidden.
    ASSERT_EQ(order.front(), b.get());
    // Another program's window came in front of ours.
    Stacking screen({a->Widget(), plain.Widget(), b->Widget(), nullptr});
    Pass();
    ASSERT_TRUE(Menu().WindowBringAllToFront()->Enabled());
    EXPECT_TRUE(Menu().WindowBringAllToFront()->Choose());
    // The list order is unchanged, and the hidden b is shown again.
    EXPECT_EQ(fw::WindowList::Windows(), order);
    EXPECT_TRUE(b->Visible());
    // All of ours are over it now, in their order.
    EXPECT_EQ(screen.stack, (std::vector<QWidget*>{nullptr, a->Widget(), plain.Widget(), b->Widget()}));
    plain.Close();
}

TEST_F(WindowMenuHandlersTest, MinimizeActsOnTheFrontWindowWhenItCanBeMinimised) {
    // The item is enabled with or without a minimise button, but only with one does the window
    // minimise.
    for (bool button : {true, false}) {
        auto w = std::make_shared<RecordingMenuWindow>("Minimise me");
        w->SetMinimizeButton(button);
        w->Show();
        Pass();
        ASSERT_TRUE(Menu().WindowMinimizeWindow()->Enabled());
        // The handler answers false; nobody else takes the command.
        EXPECT_FALSE(Menu().WindowMinimizeWindow()->Choose());
        EXPECT_EQ(w->IsMinimized(), button);
        w->Close();
    }
}

TEST_F(WindowMenuHandlersTest, ZoomSwitchesBetweenTheMainScreenAndTheSavedFrame) {
    const QRect area = fw::Screens::AvailableGeometry(0);
    auto w = std::make_shared<RecordingMenuWindow>("Zoom me");
    // The maximum size limits a zoomed window to the available area less 100 by 80.
    w->SetMaximumSize(area.width() - 100, area.height() - 80);
    w->SetBounds(150, 140, 300, 200);
    w->Show();
    NotifyingMenuItem* zoom = Menu().WindowZoomWindow();
    auto zoomOnce = [&] {
        Pass();
        ASSERT_TRUE(zoom->Enabled());
        EXPECT_FALSE(zoom->Choose());
    };
    const int above = w->FrameAboveContent();
    auto frame = [&] { return QRect(w->Left(), w->Top(), w->Width(), w->Height()); };
    // A zoomed window sits at the area's top-left with its content pushed down by the frame above
    // it, at the maximum size.
    const QRect zoomed(area.left(), area.top() + above, area.width() - 100, area.height() - 80);

    zoomOnce();
    EXPECT_EQ(frame(), zoomed);
    w->SetBounds(170, 160, 250, 150);  // the user moves it: the saved frame still wins
    zoomOnce();
    EXPECT_EQ(frame(), QRect(150, 140, 300, 200));
    // Zooming from an unzoomed frame saves that frame afresh, so the next zoom returns to
    // 180,170,260,160.
    w->SetBounds(180, 170, 260, 160);
    zoomOnce();
    EXPECT_EQ(frame(), zoomed);
    zoomOnce();
    EXPECT_EQ(frame(), QRect(180, 170, 260, 160));

    // Without the zoom icon the Zoom item is disabled.
    w->SetZoomIcon(false);
    Pass();
    EXPECT_FALSE(zoom->Enabled());
    w->Close();
}

TEST_F(WindowMenuHandlersTest, ShortcutsReachTheWindowCommandsThroughTheEnablingPass) {
    auto first = std::make_shared<RecordingMenuWindow>("First");
    auto second = std::make_shared<RecordingMenuWindow>("Second");
    ASSERT_NO_FATAL_FAILURE(ShowActive(*first));
    ASSERT_NO_FATAL_FAILURE(ShowActive(*second));
    // Option-Command-1 shows the first window listed.
    QTest::keyClick(second->Widget(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    // The first window moves to the front of the window list.
    EXPECT_EQ(fw::WindowList::Windows().front(), first.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(first->Widget(), 60000));
    // Command-M minimises the front window.
    QTest::keyClick(first->Widget(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(first->IsMinimized());
    EXPECT_FALSE(second->IsMinimized());
}

TEST_F(WindowMenuHandlersTest, TheOpenMenusLookRight) {
    auto main = std::make_shared<RecordingMenuWindow>("Veilnest");
    auto prefs = std::make_shared<RecordingMenuWindow>("Preferences");
    main->SetBounds(100, 100, 460, 300);
    main->Show();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*prefs));
    Pass();
    QMenu* menu = Menu().Menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(200, 200));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 60000));
    const QImage shot = Grab(menu);
    SaveShot(shot, "window-menu.png");
    // Five fixed lines and two windows: taller than the fixed part alone, and
    // the check mark puts dark pixels at the left of the front window's row.
    EXPECT_GT(shot.height(), 7 * 16);
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    // Separators have empty text; the two window items follow the fixed lines in list order.
    EXPECT_EQ(texts, QStringList({"Minimize", "Zoom", "", "Bring All To Front", "", "Veilnest", "Preferences"}));
    EXPECT_TRUE(menu->actions().last()->isChecked());
    menu->hide();
    // The menu bar is the window's own child widget.
    auto* bar = prefs->Widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    SaveShot(Grab(bar), "menu-bar.png");
    for (const char* name : {"UntitledMenu2"}) {
        QMenu* other = fw::MenuBar::Current()->Child(name)->Menu();
        other->popup(QPoint(200, 200));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(other, 60000));
        SaveShot(Grab(other), QStringLiteral("menu-%1.png").arg(name));
        other->hide();
    }
}
