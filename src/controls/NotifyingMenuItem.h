#pragma once

#include "framework/ui/MenuItem.h"

#include <memory>
#include <vector>

class NotifyingMenuItem;
class WindowMenuItem;

// What a notifying menu item asks of the objects it hands its work to.
class MenuHandler {
public:
    virtual ~MenuHandler() = default;
    // Carries out the command; true when it was handled.
    virtual bool PerformAction(NotifyingMenuItem* item) = 0;
    // When the handler applies now: makes itself the item's active handler
    // and enables the item. Otherwise leaves the item alone.
    virtual void MenuEnable(NotifyingMenuItem* item) = 0;
};

using MenuHandlerPtr = std::shared_ptr<MenuHandler>;

// A menu item that decides nothing itself: at every enabling pass each
// attached handler may claim it (the one attached last among those that apply
// wins), and choosing it runs the claiming handler. One item can so serve
// several windows, of which at most one applies at a time.
class NotifyingMenuItem : public fw::MenuItem {
public:
    // An item no handler claims in a pass stays disabled.
    NotifyingMenuItem() { SetAutoEnable(false); }
    explicit NotifyingMenuItem(WindowMenuItem* parent) : NotifyingMenuItem() { ParentMenu = parent; }

    MenuHandlerPtr ActiveHandler() const;
    void SetActiveHandler(MenuHandlerPtr handler);

    // Attaches at the end unless attached already; nil raises RequireException.
    void AddHandler(const MenuHandlerPtr& handler);
    // Detaches when attached; nil raises RequireException. The active handler
    // stays as it is until the next enabling pass.
    void RemoveHandler(const MenuHandlerPtr& handler);
    int HandlerCount() const { return static_cast<int>(Handlers.size()); }
    MenuHandlerPtr HandlerAt(int index) const;

    // The Window menu the item was made for (nullptr for its fixed items).
    WindowMenuItem* ParentMenu = nullptr;

protected:
    void EnableMenu() override;
    bool Action() override;
    // Position of that very handler, or -1.
    int IndexOf(const MenuHandler* handler) const;

    std::vector<MenuHandlerPtr> Handlers;
    MenuHandlerPtr pActiveHandler;
};
