#pragma once

#include "framework/ui/MenuItem.h"

#include <QPointer>

#include <memory>
#include <vector>

class QMenuBar;
class QWidget;

namespace fw {

// The application's menu bar: its children are the menus. Each document
// window shows it in a QMenuBar of its own; all of them share the same menus
// and actions, so an item has one state everywhere.
//
// While a bar is current, a key press with Command, Option or Control (or a
// key that is some item's shortcut) first runs the enabling pass, so a
// shortcut fires only when the item is enabled for the present state; and
// the pass runs from the event loop whenever the front window or the focus
// changes, so an item's state as assistive technology reads it is the one a
// click would find without the menu being opened first.
class MenuBar : public MenuItem {
public:
    MenuBar();
    ~MenuBar() override;

    // The bar document windows show when they are made (nullptr: none).
    static MenuBar* Current();
    static void SetCurrent(std::shared_ptr<MenuBar> bar);

    // A QMenuBar showing this bar's menus, kept up to date as menus come and go.
    QMenuBar* CreateQMenuBar(QWidget* parent);
    // Gives a window that shows no bar the shortcuts of the items that work
    // in every window (MenuItem::InEveryWindow), so that Quit and Close
    // answer while it is in front. They stay one action each: a key fires its
    // item once, whichever window has it.
    void AddEveryWindowShortcuts(QWidget* window) const;

    // Runs the enabling pass now.
    void UpdateEnabling();
    // Runs the current bar's enabling pass from the event loop, once however
    // often it is asked for in a turn: for a window whose EnableMenuItems
    // looks at something that changed while it stays in front.
    static void UpdateEnablingLater();

    // The QMenuBars showing this bar now, one per document window that
    // still has its own.
    std::vector<QMenuBar*> QMenuBars() const;

    // While a window's QMenuBar holds the keyboard (Alt, or a menu opened by
    // Alt and its letter, hands it the focus until the menu closes), the
    // widget it will give the focus back to; nullptr for a bar that doesn't.
    static QWidget* KeyboardTakenFrom(const QMenuBar* bar);

protected:
    void ChildrenChanged() override;

private:
    void Fill(QMenuBar* bar);

    std::vector<QPointer<QMenuBar>> mBars;
};

}  // namespace fw
