#pragma once

#include "support/PrivateBus.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace e2e {

// How long a step of the real program (its window coming up, a quit) may
// take before it counts as hung. A sanitized build on a machine loaded by
// parallel builds and test runs takes many times what it takes alone; the
// waits cost nothing when it is quick. What the program must do within a
// time of its own (a quit within the session's time) is tested on its clock
// and by what it leaves, not by these.
constexpr int kStepMs = 120000;

// A desktop the real program runs on: what it gives a program started there.
class Session {
public:
    virtual ~Session() = default;
    virtual QProcessEnvironment Environment() const = 0;
};

// A desktop of the test's own for the real program: an X server (Xvfb), a
// window manager (openbox) and a private session bus. HOME, the XDG folders
// and the runtime folder are the test's temporary ones, which the programs
// started here inherit.
class Desktop : public Session {
public:
    Desktop() = default;
    ~Desktop() override;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // An empty text on success, else what went wrong.
    QString Start(const QString& folder);
    // The X server goes away, as when the display is lost.
    void StopXServer();

    QProcessEnvironment Environment() const override;

    // Runs an X client (xdotool, xprop, xwininfo) on this display and answers
    // its standard output; nullopt when it failed.
    std::optional<QString> X(const QString& program, const QStringList& arguments) const;

    // The visible top-level window with this exact title, of the process
    // when one is given, waiting up to ms.
    std::optional<QString> WaitForWindow(const QString& title, qint64 pid = 0, int ms = kStepMs) const;
    bool WindowGone(const QString& id) const;
    // A visible window of the process other than `except`, waiting up to ms.
    std::optional<QString> WaitForOtherWindow(qint64 pid, const QString& except, int ms = kStepMs) const;
    // Brings the window to the front, gives it the focus, and types keys at
    // it, `apartMs` apart (xdotool's delay between keys).
    bool Type(const QString& window, const QStringList& keys, int apartMs = 50) const;
    bool TypeText(const QString& window, const QString& text) const;
    // Holds a key down for ms at the window, as a finger does: the X server
    // repeats it meanwhile, as it repeats a key of a real keyboard. What
    // `meanwhile` does (a click, say) comes halfway through the hold, when the
    // key repeats; its failure fails the hold.
    bool HoldKey(const QString& window, const QString& key, int ms,
                 const std::function<bool()>& meanwhile = nullptr) const;
    // Types keys that close the window, again every `everyMs` while it stays,
    // until it has gone or `ms` have passed: a key typed in the moment the
    // window manager has made the window active but before the program has
    // heard of it goes to the window that had the focus, and is lost. Only for
    // windows that go when they get the keys, so typing again can't reach
    // anything else.
    bool TypeUntilGone(const QString& window, const QStringList& keys, int ms = kStepMs, int everyMs = 2000) const;
    // Clicks at a point of the window's own area, `clicks` times in a row.
    bool Click(const QString& window, int x, int y, int clicks = 1) const;
    // The window's area on screen, without and with the window manager's frame.
    std::optional<QRect> ClientArea(const QString& window) const;
    std::optional<QRect> FrameArea(const QString& window) const;
    // Whether the window is mapped and not minimised.
    bool Viewable(const QString& window) const;

    // A picture of the whole screen, for a failing test to leave behind.
    void Screenshot(const QString& path) const;

    static QStringList MissingTools();

private:
    QString mDisplay;
    QProcess mXServer;
    QProcess mWindowManager;
    testsupport::PrivateBus mBus;
};

// A Wayland desktop of the test's own: the reference compositor (weston) with
// its headless backend and its desktop shell, and a private session bus.
// Programs started here run on Qt's wayland platform. Nothing types or
// clicks at them (no Wayland client may drive another, and the headless
// backend has no input devices): tests drive them by signals, a second
// launch and files, and ask the compositor which windows it shows.
class WaylandDesktop : public Session {
public:
    WaylandDesktop() = default;
    ~WaylandDesktop() override;
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // An empty text on success, else what went wrong.
    QString Start(const QString& folder);
    QProcessEnvironment Environment() const override;

    // Whether the compositor shows a top-level window of the process with
    // this exact title, waiting up to ms.
    bool WaitForWindow(const QString& title, qint64 pid, int ms = kStepMs) const;

    static QStringList MissingTools();

private:
    std::optional<QString> SceneGraph() const;

    QString mSocket;
    QProcess mCompositor;
    testsupport::PrivateBus mBus;
};

// The real executable, started on a desktop with the test's HOME.
class RunningProgram {
public:
    explicit RunningProgram(const Session& desktop);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Starts the program; `extra` adds to or replaces the desktop's environment.
    bool Start(const QProcessEnvironment& extra = {});
    // Waits for the process to end on its own; false when it is still running
    // after ms (the process is then killed, so no test leaves one behind).
    bool Ended(int ms = kStepMs);
    bool Running() const;
    bool EndedNormally() const;  // not by a signal
    int ExitStatus() const;
    qint64 ProcessId() const;
    void Signal(int signo) const;
    QString Output();

    static QString Executable();

private:
    const Session& mDesktop;
    QProcess mProcess;
    QString mOutput;
};

}  // namespace e2e
