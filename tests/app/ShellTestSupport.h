#pragma once

#include "../controls/MenuWindowTestSupport.h"
#include "app/MainMenu.h"

// Window tests with the program's own menu bar current.
class ShellTest : public MenuWindowTest {
protected:
    std::shared_ptr<fw::MenuBar> MakeBar() override { return MainMenu::Instance(); }
    // The program's Window menu, also once the bar is no longer current (after a run).
    static WindowMenuItem& Menu() {
        return dynamic_cast<WindowMenuItem&>(*theMainMenu().Child(QStringLiteral("WindowMenu")));
    }
};
