#pragma once

namespace fw {

// Sends every way the desktop ends a program through Application::Quit, so the
// program's own quit (its windows asked and closed, its Close, its saves) runs
// and the process ends with status 0:
// - the session manager's commit-data request at logout, and Qt's own quit
//   event (the session manager's "die", a quit asked of Qt directly);
// - SIGTERM, SIGINT and SIGHUP, taken from a self-pipe on the event loop, so
//   nothing but a write happens inside the signal handler.
// A signal, and a logout whose session manager allows no interaction, quit
// unattended (Application::QuitUnattended): nobody is there to answer a
// question, and the session ends the process soon. Each later signal asks
// again, which cuts the quit's remaining work short.
// Losing the display can't be quit from: nothing can be drawn or asked any
// more, and Qt ends the process from inside its event loop. Instead the
// application's DisplayLost runs (to write what can be written) and the
// process ends at once with status 1, without the static destructors that
// would tear down windows on a dead connection.
//
// Only the program installs this; a test's own application object keeps
// Qt's defaults.
class SessionEnd {
public:
    static void Install();
    static void Uninstall();

    // What the message handler does when Qt reports the display gone (a seam
    // for tests, which can't lose their offscreen display): the application's
    // DisplayLost, then the end of the process.
    static void EndForLostDisplay();
    // Whether Qt's message says the connection to the display is gone.
    static bool IsDisplayLostMessage(const char* message);
};

}  // namespace fw
