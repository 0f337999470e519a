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

// Listing comes first: a window the Window menu can't list (no menu bar, no
// Window menu, one of another class) ends its Open with the exception and its
// subclass never opens; taking out and the subclass's Close likewise.
void MenuWindow::Open() {
    DBCModule::Wrapped("MenuWindow.Open", [&] {
        WindowMenu().AddWindowToMenu(this);
        OpenEvent();
    });
}

void MenuWindow::Closing() {
    WindowMenu().RemoveWindowFromMenu(this);
    CloseEvent();
}
