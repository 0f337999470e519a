#include "app/App.h"

#include "framework/core/Exceptions.h"

App::App() = default;

App::App(int& argc, char** argv) : fw::DesktopApplication(argc, argv) {}

App::~App() = default;

App& App::Instance() {
    // The state object is created first, so it exists whenever an App does.
    auto* app = dynamic_cast<App*>(&AppState::Instance());
    if (!app) throw fw::NilObjectException(QStringLiteral("No application object"));
    return *app;
}
