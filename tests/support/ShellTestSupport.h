#pragma once

#include "support/MenuWindowTestSupport.h"
#include "app/App.h"
#include "app/MainMenu.h"
#include "mainwindow/MainWindow.h"
#include "support/TestEnvironment.h"

#include <memory>

// Window tests with the program's own menu bar current.
class ShellTest : public MenuWindowTest {
protected:
    std::shared_ptr<fw::MenuBar> MakeBar() override { return MainMenu::Instance(); }
    // The program's Window menu, also once the bar is no longer current (after a run).
    static WindowMenuItem& Menu() {
        return dynamic_cast<WindowMenuItem&>(*theMainMenu().Child(QStringLiteral("WindowMenu")));
    }
};

// The application launched end to end, in a HOME of its own. A main window a
// case leaves open closes as in a refused launch, so nothing is written then.
class LaunchTest : public ShellTest {
protected:
    void TearDown() override {
        if (const std::shared_ptr<MainWindow> main = app ? app->MainWin() : nullptr) {
            app->Kill = true;
            main->Close();
        }
        ShellTest::TearDown();
        app.reset();
    }

    testsupport::TemporaryHome home;
    std::unique_ptr<App> app;
};
