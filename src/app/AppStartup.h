#pragma once

#include <functional>
#include <memory>

class App;

// The process start-up: file types, the application object with its menu
// bar, the application's menu handlers, then the event loop.

// Runs the program: start-up, the event loop until the application quits,
// then the release of what lived for the whole run. Returns the exit status.
int _Main(int& argc, char** argv);

// Called once before the event loop; returns 0.
int _Startup();
void _InitFileTypes();
// Makes the application object (with its Qt application when none exists),
// loads the translations, and gives it the menu bar.
void _NewAppInstance();
// Gives the application object its handlers of the application's menu commands.
void _ApplicationAddMenuHandlers(App& app);

// The application object start-up made, or nullptr.
App* StartedApp();
// Ends what start-up made: the menu bar, then the application object.
void _ReleaseApp();

namespace AppStartup {
// Makes the application object; a test replaces it to watch the launch.
using Factory = std::function<std::unique_ptr<App>(int& argc, char** argv)>;
void SetFactory(Factory factory);
}  // namespace AppStartup
