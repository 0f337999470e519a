/*
 * Handlers for the Window menu's items. The public MenuEnable and PerformAction check the item
 * inside a Wrapped block and pass it on to the virtual EnableMenu and Action. Claim makes a
 * handler the item's active one and enables the item. FrontmostWindow picks the first visible
 * MenuWindow in the window list. The Minimize, Zoom and list handlers each keep a raw pointer to
 * one window. Action answers true for Bring All To Front and for the list item, and false for
 * Minimize and Zoom.
 */
#include "controls/WindowMenuHandlers.h"

#include "controls/DBCModule.h"
#include "controls/MenuWindow.h"
#include "controls/WindowMenuItem.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/Window.h"
#include "framework/ui/WindowList.h"

#include <algorithm>

using DBCModule::Ensure;
using DBCModule::Require;
using DBCModule::Wrapped;

bool AbstractMenuHandler::PerformAction(NotifyingMenuItem* item) {
    // The location string names the contract block in which a failed Require is reported.
    return Wrapped("AbstractMenuHandler.PerformAction", [&] {
        Require(item != nullptr);
        return Action(*item);
    });
}

void AbstractMenuHandler::MenuEnable(NotifyingMenuItem* item) {
    Wrapped("AbstractMenuHandler.MenuEnable", [&] {
        Require(item != nullptr);
        EnableMenu(*item);
    });
}

fw::Window* AbstractMenuHandler::FrontmostWindow() {
    // A copy: the list is read once, so windows closing meanwhile can't move it.
    for (fw::Window* window : fw::WindowList::Windows()) {
        // Windows that are not MenuWindows, or are hidden, are skipped, so the result is nullptr
        // when none qualify.
        if (dynamic_cast<MenuWindow*>(window) != nullptr && window->Visible()) return window;
    }
    return nullptr;
}

void AbstractMenuHandler::Claim(NotifyingMenuItem& item) {
    // shared_from_this needs the handler to be owned by a shared_ptr, as the make_shared calls
    // that create these handlers provide.
    item.SetActiveHandler(shared_from_this());
    item.Enable();
}

void BringAllToFrontMenuHandler::EnableMenu(NotifyingMenuItem& item) {
    Wrapped("BringAllToFrontMenuHandler.EnableMenu", [&] {
        // With no windows the item is not claimed here.
        if (fw::WindowList::WindowCount() > 0) Claim(item);
    });
}

bool BringAllToFrontMenuHandler::Action(NotifyingMenuItem& item) {
    (void)item;
    return Wrapped("BringAllToFrontMenuHandler.Action", [&] {
        const std::vector<fw::Window*> windows = fw::WindowList::Windows();
        if (windows.empty()) return true;
        // The first window is shown and each later one is sent behind the one before it. For
        // windows A, B and C, A is shown, B goes behind A and C goes behind B.
        windows.front()->Show();
        for (std::size_t i = 1; i < windows.size(); ++i) {
            // A window that closed while the ones before it came forward is gone from the list.
            const std::vector<fw::Window*> now = fw::WindowList::Windows();
            if (std::find(now.begin(), now.end(), windows[i]) == now.end()) continue;
            // The window before it is checked too, since SendBehind needs both to still exist.
            if (std::find(now.begin(), now.end(), windows[i - 1]) == now.end()) continue;
            fw::WindowList::SendBehind(*windows[i], *windows[i - 1]);
        }
        return true;
    });
}

// Each subclass passes its own location, so a null window fails under that constructor's name.
WindowMenuHandlerOf::WindowMenuHandlerOf(fw::Window* w, const char* location) {
    Wrapped(location, [&] {
        Require(w != nullptr);
        window = w;
        Ensure(window != nullptr);
    });
}

MinimizeWindowMenuHandler::MinimizeWindowMenuHandler(fw::Window* w)
    : WindowMenuHandlerOf(w, "MinimizeWindowMenuHandler.Constructor") {}

void MinimizeWindowMenuHandler::EnableMenu(NotifyingMenuItem& item) {
    Wrapped("MinimizeWindowMenuHandler.EnableMenu", [&] {
        // One such handler per window sits on the shared Minimize item; only the frontmost
        // window's handler claims it.
        if (FrontmostWindow() == window) Claim(item);
    });
}

bool MinimizeWindowMenuHandler::Action(NotifyingMenuItem& item) {
    (void)item;
    return Wrapped("MinimizeWindowMenuHandler.Action", [&] {
        // Only a window the desktop offers to minimise is minimised.
        if (window->MinimizeButton()) window->Minimize();
        return false;
    });
}

ZoomWindowMenuHandler::ZoomWindowMenuHandler(fw::Window* w)
    : WindowMenuHandlerOf(w, "ZoomWindowMenuHandler.Constructor") {}

void ZoomWindowMenuHandler::EnableMenu(NotifyingMenuItem& item) {
    Wrapped("ZoomWindowMenuHandler.EnableMenu", [&] {
        if (FrontmostWindow() == window && window->ZoomIcon()) Claim(item);
    });
}

bool ZoomWindowMenuHandler::Action(NotifyingMenuItem& item) {
    (void)item;
    return Wrapped("ZoomWindowMenuHandler.Action", [&] {
        // Each handler keeps its own zoom state, so zooming one window leaves the others' saved
        // frames alone.
        if (IsZoomed) {
            window->SetLeft(oldLeft);
            window->SetTop(oldTop);
            window->SetWidth(oldWidth);
            window->SetHeight(oldHeight);
        } else {
            // The frame is saved before the change, so the next Action restores exactly this
            // frame.
            oldLeft = window->Left();
            oldTop = window->Top();
            oldWidth = window->Width();
            oldHeight = window->Height();
            // Always the main screen, whatever screen the window is on.
            const QRect area = fw::Screens::AvailableGeometry(0);
            // The desktop's title bar and our menu bar above the content, and
            // the desktop's borders around it, stay on the screen too.
            const int above = window->FrameAboveContent();
            const QMargins borders = window->DesktopBorders();
            window->SetLeft(area.left() + borders.left());
            window->SetTop(area.top() + above);
            // For an area 1920 wide with 1-pixel borders the width is 1918, unless MaxWidth is
            // smaller.
            window->SetWidth(std::min(window->MaxWidth(), area.width() - borders.left() - borders.right()));
            // The height is the area's height less the frame above the content and the bottom
            // border.
            window->SetHeight(std::min(window->MaxHeight(), area.height() - above - borders.bottom()));
        }
        IsZoomed = !IsZoomed;
        return false;
    });
}

WindowListMenuHandler::WindowListMenuHandler(fw::Window* w)
    : WindowMenuHandlerOf(w, "WindowListMenuHandler.Constructor") {}

void WindowListMenuHandler::EnableMenu(NotifyingMenuItem& item) {
    Wrapped("WindowListMenuHandler.EnableMenu", [&] {
        // Claim is not used because the text and check mark are set before the item is enabled.
        // The title is read again each time, so a renamed window shows its new title.
        item.SetActiveHandler(shared_from_this());
        item.SetText(WindowMenuItem::ItemText(window->Title()));
        item.SetChecked(FrontmostWindow() == window);
        item.Enable();
    });
}

bool WindowListMenuHandler::Action(NotifyingMenuItem& item) {
    (void)item;
    return Wrapped("WindowListMenuHandler.Action", [&] {
        window->Show();
        return true;
    });
}
