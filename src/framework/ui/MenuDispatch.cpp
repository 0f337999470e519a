#include "framework/ui/MenuDispatch.h"

#include "framework/core/Application.h"
#include "framework/ui/Control.h"
#include "framework/ui/DesktopApplication.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/MenuItem.h"
#include "framework/ui/Window.h"
#include "framework/ui/WindowList.h"

#include <QApplication>
#include <QMenuBar>
#include <QWidget>

#include <functional>

namespace fw {

namespace {

void Report(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        Application::ReportUnhandledException(std::current_exception());
    }
}

// The control the menus serve: the one with the window's focus. Alt, or a
// menu opened by its letter, moves the focus to the window's menu bar for as
// long as the bar holds the keyboard; the control it came from, which the bar
// gives it back to, is still the one the user works in, and a menu opened so
// must offer what a click on its title finds.
Control* FocusedControl(Window* front) {
    if (front == nullptr) return nullptr;
    QWidget* focus = front->Widget()->focusWidget();
    if (auto* bar = qobject_cast<QMenuBar*>(focus)) focus = MenuBar::KeyboardTakenFrom(bar);
    Control* control = Control::FromWidget(focus);
    return control != nullptr && &control->ParentWindow() == front ? control : nullptr;
}

template <typename Visit>
void ForEachItem(MenuItem& item, const Visit& visit) {
    for (int i = 0; i < item.Count(); ++i) {
        MenuItemPtr child = item.ItemPtr(i);  // kept: an enabler may change the tree
        visit(*child);
        ForEachItem(*child, visit);
    }
}

}  // namespace

Window* CommandWindow() {
    if (QWidget* active = QApplication::activeWindow()) {
        for (Window* window : WindowList::Windows()) {
            if (window->Widget() == active) return window;
        }
    }
    return WindowList::FrontWindow();
}

void RunEnablingPass(MenuItem& root) {
    const bool isBar = dynamic_cast<MenuBar*>(&root) != nullptr;
    ForEachItem(root, [&](MenuItem& item) {
        const bool barMenu = isBar && item.Parent() == &root;
        if (!item.IsSeparator()) item.SetEnabled(barMenu || item.AutoEnable());
    });
    ForEachItem(root, [](MenuItem& item) { Report([&] { item.EnableMenu(); }); });
    Window* front = CommandWindow();
    if (Control* control = FocusedControl(front)) Report([&] { Raise(control->OnEnableMenuItems); });
    if (front != nullptr) Report([&] { front->EnableMenuItems(); });
    if (Application* app = Application::Instance()) Report([&] { app->EnableMenuItems(); });
}

bool PerformMenuCommand(MenuItem& item) {
    const MenuItemPtr keep = item.weak_from_this().lock();  // a handler may remove the item
    if (item.Action()) return true;
    const QString name = item.Name();
    if (!name.isEmpty()) {
        Window* front = CommandWindow();
        if (Control* control = FocusedControl(front); control != nullptr && control->HandleMenuCommand(name))
            return true;
        if (front != nullptr && front->HandleMenuCommand(name)) return true;
        if (auto* app = dynamic_cast<DesktopApplication*>(Application::Instance());
            app != nullptr && app->HandleMenuCommand(name))
            return true;
    }
    return item.Unhandled();
}

}  // namespace fw
