/*
 * A base window that lists itself in the Window menu while it is open. Open adds it before running
 * OpenEvent, Closing removes it before CloseEvent, and the destructor removes it if it is still
 * listed. The Window menu is found by name in the main menu bar, and it must be a WindowMenuItem.
 */
#include "app/MenuWindow.h"

#include "app/DBCModule.h"
#include "app/MainMenu.h"
#include "app/WindowMenuItem.h"
#include "framework/core/Exceptions.h"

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
    fw::MenuItem* child = theMainMenu().Child(QStringLiteral("WindowMenu"));
    if (child == nullptr) throw fw::NilObjectException(QStringLiteral("The menu bar has no Window menu"));
    auto* menu = dynamic_cast<WindowMenuItem*>(child);
    if (menu == nullptr) throw fw::TypeMismatchException(QStringLiteral("The Window menu is of another class"));
    return *menu;
}

bool MenuWindow::MenuFileClose() {
    Close();
    return false;
}

void MenuWindow::Open() {
    DBCModule::Wrapped("MenuWindow.Open", [&] {
        // The window is added before OpenEvent runs, so open handlers already find it listed.
        WindowMenu().AddWindowToMenu(this);
        OpenEvent();
    });
}

void MenuWindow::Closing() {
    // The window is removed before CloseEvent runs, in the reverse of the order Open uses.
    WindowMenu().RemoveWindowFromMenu(this);
    CloseEvent();
}
