#include "controls/NotifyingMenuItem.h"

#include "controls/DBCModule.h"

using DBCModule::Ensure;
using DBCModule::Require;
using DBCModule::Wrapped;

MenuHandlerPtr NotifyingMenuItem::ActiveHandler() const {
    return Wrapped("NotifyingMenuItem.GetActiveHandler", [&] { return pActiveHandler; });
}

void NotifyingMenuItem::SetActiveHandler(MenuHandlerPtr handler) {
    Wrapped("NotifyingMenuItem.SetActiveHandler", [&] {
        pActiveHandler = std::move(handler);
        Ensure(ActiveHandler() == pActiveHandler);
    });
}

void NotifyingMenuItem::AddHandler(const MenuHandlerPtr& handler) {
    Wrapped("NotifyingMenuItem.AddHandler", [&] {
        Require(handler != nullptr);
        if (IndexOf(handler.get()) < 0) Handlers.push_back(handler);
        Ensure(IndexOf(handler.get()) >= 0);
    });
}

void NotifyingMenuItem::RemoveHandler(const MenuHandlerPtr& handler) {
    Wrapped("NotifyingMenuItem.RemoveHandler", [&] {
        Require(handler != nullptr);
        const int i = IndexOf(handler.get());
        if (i >= 0) Handlers.erase(Handlers.begin() + i);
        Ensure(IndexOf(handler.get()) < 0);
    });
}

MenuHandlerPtr NotifyingMenuItem::HandlerAt(int index) const {
    if (index < 0 || index >= HandlerCount()) return nullptr;
    return Handlers[static_cast<std::size_t>(index)];
}

int NotifyingMenuItem::IndexOf(const MenuHandler* handler) const {
    return Wrapped("NotifyingMenuItem.IndexOf", [&] {
        for (std::size_t i = 0; i < Handlers.size(); ++i) {
            if (Handlers[i].get() == handler) return static_cast<int>(i);
        }
        return -1;
    });
}

void NotifyingMenuItem::EnableMenu() {
    Wrapped("NotifyingMenuItem.EnableMenu", [&] {
        SetActiveHandler(nullptr);
        // Handlers asked now may not attach or detach handlers of this item,
        // but hold them anyway: a handler must outlive its own call.
        const std::vector<MenuHandlerPtr> handlers = Handlers;
        for (const MenuHandlerPtr& handler : handlers) handler->MenuEnable(this);
    });
}

bool NotifyingMenuItem::Action() {
    return Wrapped("NotifyingMenuItem.Action", [&] {
        const MenuHandlerPtr active = ActiveHandler();
        // A handler detached since the last pass serves a window that has
        // closed and may already be gone; it must not act on it.
        if (!active || IndexOf(active.get()) < 0) return false;
        return active->PerformAction(this);
    });
}
