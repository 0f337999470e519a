#pragma once

#include "controls/NotifyingMenuItem.h"

#include <QString>

#include <utility>
#include <vector>

namespace fw {
class Window;
}

// The Window menu: Minimize, Zoom, Bring All To Front, and one item for each
// open menu window. Every item it makes is a notifying item; which handlers
// they carry changes as windows are listed and taken out.
class WindowMenuItem : public fw::MenuItem {
public:
    WindowMenuItem();

    NotifyingMenuItem* WindowMinimizeWindow() const;
    NotifyingMenuItem* WindowZoomWindow() const;
    NotifyingMenuItem* WindowBringAllToFront() const;
    // No such item is made: always raises EnsureException.
    NotifyingMenuItem* WindowIconizeWindow() const;

    // Lists the window (nothing when it is listed already); nil raises RequireException.
    void AddWindowToMenu(fw::Window* w);
    // Takes the window out (nothing when it is not listed); nil raises RequireException.
    void RemoveWindowFromMenu(fw::Window* w);
    bool IsListed(const fw::Window* w) const;
    // Windows listed now.
    int WindowsCount() const;
    // The position of that very item in this menu, or with nullptr the
    // position of this menu in the menu bar; 0 when nothing matches.
    int MenuIndex(const NotifyingMenuItem* item) const;
    // The handlers a listed window has, by the item each is attached to.
    std::vector<std::pair<NotifyingMenuItem*, MenuHandlerPtr>> HandlersOf(const fw::Window* w) const;

    // A window item's text: the title's first 31 characters.
    static QString ItemText(const QString& title);

    // The menu's item texts; no item of ours is ever made with the last.
    static QString kMinimizeWindow();
    static QString kZoomWindow();
    static QString kBringAllToFront();
    static QString kIconizeWindow();

protected:
    struct Listing {
        fw::Window* window = nullptr;
        std::vector<std::pair<NotifyingMenuItem*, MenuHandlerPtr>> handlers;
    };

    NotifyingMenuItem* FixedItem(const char* name, const char* location) const;
    static QString ItemName(const fw::Window* w);

    // One entry per listed window, in the order they were listed.
    std::vector<Listing> WindowHandlerMap;
    qint32 WindowActions = 0;
};
