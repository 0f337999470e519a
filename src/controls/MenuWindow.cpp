#include "controls/MenuWindow.h"

#include "controls/DBCModule.h"
#include "controls/WindowMenuItem.h"
#include "framework/core/Exceptions.h"
#include "framework/ui/MenuBar.h"

MenuWindow::MenuWindow(Kind kind) : fw::Window(kind) {
    AddMenuHandler(QStringLiteral("MenuFileClose"), [this] { return MenuFileClose(); });
}

MenuWindow::~MenuWindow() {
    // A window destroyed without closing must not stay in the menu.
    try {
        WindowMenuItem& menu = WindowMenu();
        if (menu.IsListed(this)) menu.RemoveWindowFromMenu(this);
    } catch (...) {
    }
}

WindowMenuItem& MenuWindow::WindowMenu() {
    fw::MenuBar* bar = fw::MenuBar::Current();
    if (bar == nullptr) throw fw::NilObjectException(QStringLiteral("The application has no menu bar"));
    fw::MenuItem* child = bar->Child(QStringLiteral("WindowMenu"));
    if (child == nullptr) throw fw::NilObjectException(QStringLiteral("The menu bar has no Window menu"));
    auto* menu = dynamic_cast<WindowMenuItem*>(child);
    if (menu == nullptr) throw fw::TypeMismatchException(QStringLiteral("The Window menu is of another class"));
    return *menu;
}

bool MenuWindow::MenuFileClose() {
    Close();
    return false;
}

// A program without a menu bar (a control's test, a helper tool) has no
// Window menu to list in; its windows still open and close.
bool MenuWindow::HasWindowMenu() {
    fw::MenuBar* bar = fw::MenuBar::Current();
    return bar != nullptr && bar->Child(QStringLiteral("WindowMenu")) != nullptr;
}

void MenuWindow::Open() {
    DBCModule::Wrapped("MenuWindow.Open", [&] {
        if (HasWindowMenu()) WindowMenu().AddWindowToMenu(this);
        OpenEvent();
    });
}

void MenuWindow::Closing() {
    if (HasWindowMenu()) WindowMenu().RemoveWindowFromMenu(this);
    CloseEvent();
}
