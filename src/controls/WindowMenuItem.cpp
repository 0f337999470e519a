/*
 * Builds the Window menu: a fixed run of Minimize, Zoom, separators and Bring All To Front,
 * followed by one item per listed window. AddWindowToMenu attaches per-window Minimize and Zoom
 * handlers to the shared fixed items and a list handler to the window's own item, and records the
 * three pairs in WindowHandlerMap. RemoveWindowFromMenu uses that record to remove the window's
 * item and detach exactly those handlers. WindowActions counts the fixed items, so WindowsCount
 * can derive how many window items there are.
 */
#include "controls/WindowMenuItem.h"

#include "controls/DBCModule.h"
#include "controls/WindowMenuHandlers.h"
#include "framework/core/Locale.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"

#include <algorithm>

using DBCModule::Ensure;
using DBCModule::Require;
using DBCModule::Wrapped;

VEILNEST_LOCALISED_MEMBER(WindowMenuItem, kMinimizeWindow, "Minimize")
VEILNEST_LOCALISED_MEMBER(WindowMenuItem, kZoomWindow, "Zoom")
VEILNEST_LOCALISED_MEMBER(WindowMenuItem, kBringAllToFront, "Bring All To Front")
VEILNEST_LOCALISED_MEMBER(WindowMenuItem, kIconizeWindow, "Iconize")

WindowMenuItem::WindowMenuItem() {
    Wrapped("WindowMenuItem.Constructor", [&] {
        struct Fixed {
            const char* name;
            QString text;
            const char* shortcut;
        };
        // The order here is the menu's order; a separator is an item whose text is "-".
        const Fixed fixed[] = {
            {"WindowMinimizeWindow", kMinimizeWindow(), "Cmd+M"},
            {"WindowZoomWindow", kZoomWindow(), "Control+Command+Z"},
            {"WindowSeparator1", QStringLiteral("-"), ""},
            {"WindowBringAllToFront", kBringAllToFront(), ""},
            {"WindowSeparator3", QStringLiteral("-"), ""},
        };
        for (const Fixed& row : fixed) {
            auto item = std::make_shared<NotifyingMenuItem>();
            item->SetName(QString::fromLatin1(row.name));
            item->SetText(row.text);
            // An empty shortcut string sets no shortcut.
            if (*row.shortcut != '\0') item->SetShortcut(QString::fromLatin1(row.shortcut));
            Append(item);
            // Every row, separators included, counts here, because WindowsCount subtracts this
            // from all NotifyingMenuItem children. With 5 fixed rows and 2 windows, that gives 7 -
            // 5 = 2.
            ++WindowActions;
            // Only Bring All To Front gets a handler now; Minimize and Zoom get one per window as
            // windows are listed.
            if (item->Name() == QLatin1String("WindowBringAllToFront"))
                item->AddHandler(std::make_shared<BringAllToFrontMenuHandler>());
        }
        Ensure(WindowHandlerMap.empty());
    });
}

NotifyingMenuItem* WindowMenuItem::FixedItem(const char* name, const char* location) const {
    return Wrapped(location, [&] {
        // The cast gives nullptr both for a missing child and for one of another type, and Ensure
        // rejects either.
        auto* item = dynamic_cast<NotifyingMenuItem*>(Child(QString::fromLatin1(name)));
        Ensure(item != nullptr);
        return item;
    });
}

NotifyingMenuItem* WindowMenuItem::WindowMinimizeWindow() const {
    return FixedItem("WindowMinimizeWindow", "WindowMenuItem.MinimizeWindow");
}

NotifyingMenuItem* WindowMenuItem::WindowZoomWindow() const {
    return FixedItem("WindowZoomWindow", "WindowMenuitem.ZoomWindow");
}

NotifyingMenuItem* WindowMenuItem::WindowBringAllToFront() const {
    return FixedItem("WindowBringAllToFront", "WindowMenuItem.WindowBringAllToFront");
}

NotifyingMenuItem* WindowMenuItem::WindowIconizeWindow() const {
    return FixedItem("WindowIconizeWindow", "WindowMenuItem.IconizeWindow");
}

QString WindowMenuItem::ItemName(const fw::Window* w) {
    // The handle makes the name unique per window, which is how RemoveWindowFromMenu finds the
    // item again.
    return QStringLiteral("Window") + QString::number(w->Handle());
}

// Only the first 31 characters of the title are kept.
QString WindowMenuItem::ItemText(const QString& title) { return title.left(31); }

bool WindowMenuItem::IsListed(const fw::Window* w) const {
    return std::any_of(WindowHandlerMap.begin(), WindowHandlerMap.end(),
                       [w](const Listing& listing) { return listing.window == w; });
}

void WindowMenuItem::AddWindowToMenu(fw::Window* w) {
    Wrapped("WindowMenuItem.AddWindowToMenu", [&] {
        Require(w != nullptr);
        // A window already listed is not listed again.
        if (IsListed(w)) return;
        // Everything is made before anything is attached, so a failure
        // leaves the window unlisted and a later open can list it.
        Listing listing{w, {}};
        // Looking up the fixed items first means a failed Ensure stops the add before any handler
        // is attached.
        NotifyingMenuItem* minimize = WindowMinimizeWindow();
        NotifyingMenuItem* zoom = WindowZoomWindow();
        const MenuHandlerPtr minimizeHandler = std::make_shared<MinimizeWindowMenuHandler>(w);
        const MenuHandlerPtr zoomHandler = std::make_shared<ZoomWindowMenuHandler>(w);
        auto item = std::make_shared<NotifyingMenuItem>(this);
        item->SetName(ItemName(w));
        item->SetText(ItemText(w->Title()));
        // The number is given once: the windows listed before this one, plus one.
        item->SetShortcut(QStringLiteral("Option+Command") + QString::number(WindowsCount() + 1));
        const MenuHandlerPtr listHandler = std::make_shared<WindowListMenuHandler>(w);

        minimize->AddHandler(minimizeHandler);
        // Each pair records where a handler went, so removal detaches exactly this window's
        // handlers.
        listing.handlers.emplace_back(minimize, minimizeHandler);
        zoom->AddHandler(zoomHandler);
        listing.handlers.emplace_back(zoom, zoomHandler);
        Append(item);
        item->AddHandler(listHandler);
        listing.handlers.emplace_back(item.get(), listHandler);
        WindowHandlerMap.push_back(std::move(listing));
    });
}

void WindowMenuItem::RemoveWindowFromMenu(fw::Window* w) {
    Wrapped("WindowMenuItem.RemoveWindowFromMenu", [&] {
        Require(w != nullptr);
        auto it = std::find_if(WindowHandlerMap.begin(), WindowHandlerMap.end(),
                               [w](const Listing& listing) { return listing.window == w; });
        if (it == WindowHandlerMap.end()) return;
        // The record leaves the map before anything is detached, so IsListed is already false for
        // w during the removal.
        const Listing listing = std::move(*it);
        WindowHandlerMap.erase(it);
        const fw::MenuItemPtr item = ItemPtr(IndexOf(Child(ItemName(w))));  // kept until its handler is off
        if (item) Remove(item.get());
        // Other windows' handlers on the shared Minimize and Zoom items stay attached.
        for (const auto& [attachedTo, handler] : listing.handlers) attachedTo->RemoveHandler(handler);
    });
}

int WindowMenuItem::WindowsCount() const {
    int notifying = 0;
    // Only NotifyingMenuItem children are counted, the same kind that WindowActions counts.
    for (int i = 0; i < Count(); ++i) {
        if (dynamic_cast<NotifyingMenuItem*>(Item(i)) != nullptr) ++notifying;
    }
    return notifying - WindowActions;
}

int WindowMenuItem::MenuIndex(const NotifyingMenuItem* item) const {
    // A negative index, for an item not in this menu, becomes 0.
    if (item != nullptr) return std::max(0, IndexOf(item));
    const fw::MenuBar* bar = fw::MenuBar::Current();
    // With no item given, the result is this menu's place in the current menu bar, or 0 when there
    // is no bar.
    return bar == nullptr ? 0 : std::max(0, bar->IndexOf(this));
}

std::vector<std::pair<NotifyingMenuItem*, MenuHandlerPtr>> WindowMenuItem::HandlersOf(const fw::Window* w) const {
    for (const Listing& listing : WindowHandlerMap) {
        // Returns a copy of the pairs, or an empty vector when the window is not listed.
        if (listing.window == w) return listing.handlers;
    }
    return {};
}
