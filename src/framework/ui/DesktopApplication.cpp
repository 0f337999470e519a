/*
 * Sets up the application object for a windowed program and routes menu-bar and menu-command calls
 * to MenuBar and a MenuHandlers table. Either constructor gives Application an owned
 * QCoreApplication only when none exists yet, then installs accessibility. Quitting asks the
 * participants tied to windows first, in window order.
 */
#include "framework/ui/DesktopApplication.h"

#include "framework/ui/Accessible.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/WidgetApplication.h"
#include "framework/ui/Window.h"
#include "framework/ui/WindowList.h"

#include <algorithm>

namespace fw {

namespace {
// Returns null when an application object already exists, so the base is given nothing to own and
// the existing one is kept; otherwise it makes a WidgetApplication from the arguments.
std::unique_ptr<QCoreApplication> CreateIfNone(int& argc, char** argv) {
    if (QCoreApplication::instance() != nullptr) return nullptr;
    return std::make_unique<WidgetApplication>(argc, argv);
}
}  // namespace

DesktopApplication::DesktopApplication() : Application(std::unique_ptr<QCoreApplication>()) { InstallAccessibility(); }

DesktopApplication::DesktopApplication(int& argc, char** argv) : Application(CreateIfNone(argc, argv)) {
    InstallAccessibility();
}

DesktopApplication::~DesktopApplication() = default;

MenuBar* DesktopApplication::CurrentMenuBar() const { return MenuBar::Current(); }

void DesktopApplication::SetMenuBar(std::shared_ptr<MenuBar> bar) { MenuBar::SetCurrent(std::move(bar)); }

void DesktopApplication::AddMenuHandler(const QString& name, MenuHandlers::Handler handler) {
    mMenuHandlers.Add(name, std::move(handler));
}

void DesktopApplication::RemoveMenuHandler(const QString& name) { mMenuHandlers.Remove(name); }

bool DesktopApplication::HandleMenuCommand(const QString& name) { return mMenuHandlers.Handle(name); }

QString DesktopApplication::ShortVersion() { return QCoreApplication::applicationVersion(); }

std::vector<QuitParticipant*> DesktopApplication::QuitParticipants() const {
    std::vector<QuitParticipant*> registered = Application::QuitParticipants();
    std::vector<QuitParticipant*> ordered;
    for (Window* window : WindowList::Windows()) {
        QuitParticipant* hook = window->QuitHookParticipant();
        auto it = std::find(registered.begin(), registered.end(), hook);
        // A hook counts only if it is registered, and erasing it lists a hook shared by two
        // windows just once. Example: registered [A, B, C] with windows giving C, none, A yields
        // [C, A, B].
        if (hook != nullptr && it != registered.end()) {
            ordered.push_back(hook);
            registered.erase(it);
        }
    }
    ordered.insert(ordered.end(), registered.begin(), registered.end());
    return ordered;
}

}  // namespace fw
