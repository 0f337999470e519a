#pragma once

#include "framework/ui/MenuBar.h"

#include <memory>

// The application's one menu bar, built in code: File, Edit, Window, Help.
//
// The desktop has no application menu, so its items go where desktop programs
// keep them: Check for Updates and About at the end of the Help menu,
// Preferences at the end of the Edit menu. Nor is there one bar for all
// windows: only the main and preferences windows show it, so Quit and Close
// are items that take their keys to every window (About, Credits, the
// prompts and alerts too).
class MainMenu : public fw::MenuBar {
public:
    MainMenu();

    // The single bar, made on first use and kept until Release.
    static std::shared_ptr<MainMenu> Instance();
    // Lets the bar go at the end of the process, while the Qt application still exists.
    static void Release();

protected:
    void Untitled1();  // File
    void Untitled2();  // Edit, with Preferences
    void Untitled4();  // Window
    void Untitled5();  // Help, with Check for Updates and About

    // Makes an item and appends it to the bar's menu of that name (or to the
    // bar itself when menuName is null).
    template <typename Item = fw::MenuItem>
    void Build(const char* menuName, const char* name, bool autoEnable, const QString& text,
               const char* shortcut);
};

inline MainMenu& theMainMenu() { return *MainMenu::Instance(); }

// Items the enabling handlers switch on, looked up by name in the application's
// current menu bar at every call. Raise fw::NilObjectException when there is no
// application object or no bar; nullptr when the bar has no such item.
fw::MenuItem* MENUFileReveal();
fw::MenuItem* MENUFileGetInfo();
fw::MenuItem* MenuFileUpdateInfo();
fw::MenuItem* EditCopy();
fw::MenuItem* EditClear();
