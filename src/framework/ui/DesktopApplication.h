#pragma once

#include "framework/core/Application.h"
#include "framework/ui/MenuHandlers.h"

#include <QString>

#include <memory>

namespace fw {

class MenuBar;

// The application object of a program with windows: over a QApplication, with
// the menu bar, the application's menu handlers, and quitting that asks the
// windows front to back (then any other participants).
class DesktopApplication : public Application {
public:
    // Wraps the QApplication that exists already.
    DesktopApplication();
    // Wraps the existing QApplication or creates one.
    DesktopApplication(int& argc, char** argv);
    ~DesktopApplication() override;

    MenuBar* CurrentMenuBar() const;
    // Makes the bar current for the windows made from now on.
    void SetMenuBar(std::shared_ptr<MenuBar> bar);

    void AddMenuHandler(const QString& name, MenuHandlers::Handler handler);
    void RemoveMenuHandler(const QString& name);
    bool HandleMenuCommand(const QString& name);

    // The version text of the program (QCoreApplication::applicationVersion).
    static QString ShortVersion();

    std::vector<QuitParticipant*> QuitParticipants() const override;

private:
    MenuHandlers mMenuHandlers;
};

}  // namespace fw
