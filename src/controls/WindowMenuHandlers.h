#pragma once

#include "controls/NotifyingMenuItem.h"

namespace fw {
class Window;
}

// Base of the Window menu's handlers: checks the item it is given and raises
// EnableMenu and Action for the subclass.
class AbstractMenuHandler : public MenuHandler, public std::enable_shared_from_this<AbstractMenuHandler> {
public:
    bool PerformAction(NotifyingMenuItem* item) override;
    void MenuEnable(NotifyingMenuItem* item) override;
    // The frontmost visible menu window, or nullptr.
    static fw::Window* FrontmostWindow();

protected:
    virtual void EnableMenu(NotifyingMenuItem& item) { (void)item; }
    virtual bool Action(NotifyingMenuItem& item) {
        (void)item;
        return false;
    }
    // Makes this handler the item's active one and enables the item.
    void Claim(NotifyingMenuItem& item);
};

// Brings every window forward, keeping their order. One for the whole menu.
class BringAllToFrontMenuHandler : public AbstractMenuHandler {
protected:
    void EnableMenu(NotifyingMenuItem& item) override;
    bool Action(NotifyingMenuItem& item) override;
};

// The handlers below serve one menu window each; the window is never nil and
// is detached from its items before it goes.
class WindowMenuHandlerOf : public AbstractMenuHandler {
public:
    fw::Window* ServedWindow() const { return window; }

protected:
    explicit WindowMenuHandlerOf(fw::Window* w, const char* location);
    fw::Window* window = nullptr;
};

// Minimize: claims the item while its window is the frontmost menu window.
class MinimizeWindowMenuHandler : public WindowMenuHandlerOf {
public:
    explicit MinimizeWindowMenuHandler(fw::Window* w);

protected:
    void EnableMenu(NotifyingMenuItem& item) override;
    bool Action(NotifyingMenuItem& item) override;
};

// Zoom: switches its window between the main screen's available area and the
// frame it had before the last zoom.
class ZoomWindowMenuHandler : public WindowMenuHandlerOf {
public:
    explicit ZoomWindowMenuHandler(fw::Window* w);
    bool Zoomed() const { return IsZoomed; }

protected:
    void EnableMenu(NotifyingMenuItem& item) override;
    bool Action(NotifyingMenuItem& item) override;

    qint32 oldLeft = 0;
    qint32 oldWidth = 0;
    qint32 oldTop = 0;
    qint32 oldHeight = 0;
    bool IsZoomed = false;
};

// The window's own item: its title, checked while it is the frontmost menu
// window; choosing it shows the window.
class WindowListMenuHandler : public WindowMenuHandlerOf {
public:
    explicit WindowListMenuHandler(fw::Window* w);

protected:
    void EnableMenu(NotifyingMenuItem& item) override;
    bool Action(NotifyingMenuItem& item) override;
};
