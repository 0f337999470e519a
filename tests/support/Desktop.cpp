/*
 * Starts a private desktop for end-to-end tests, either an X server with a window manager or a
 * headless Wayland compositor, each with its own message bus, and runs the program under test in
 * it. Start must succeed first: its Environment, carrying the display, goes to every tool started
 * through X() and to the program. Window ids from WaitForWindow and WaitForOtherWindow feed the
 * X-only helpers that type, hold keys, click and measure; the Wayland side can only wait for a
 * window, by reading the compositor's scene graph. RunningProgram takes a session's environment
 * plus extra variables, merges the program's output and, when the program hangs, adds gdb stack
 * traces to that output.
 */
#include "support/Desktop.h"

#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

namespace e2e {

namespace {

// How long each tool run, and each process start, may take before it counts as failed.
constexpr int kToolWaitMs = 30000;
// A window manager starting beside a full parallel test run (sanitized, on a
// loaded machine) took longer than the other tools' wait; it costs nothing
// when it comes up at once.
constexpr int kWindowManagerWaitMs = 30000;

// The condition is checked before the first sleep, so one already met returns at once; after that
// it is checked every 50 ms until ms have passed, and false means the time ran out. With ms 0 the
// condition is checked once.
bool PollUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= ms) return false;
        QThread::msleep(50);
    }
    return true;
}

// The numbers after "name:" in xwininfo's report.
std::optional<int> Field(const QString& report, const QString& name) {
    // The name is escaped so its spaces and punctuation match literally, and the number may be
    // negative, as window positions can be; "Width: 1280" gives 1280. Only the first match in the
    // report counts.
    const QRegularExpression pattern(QRegularExpression::escape(name) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(report);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toInt();
}

}  // namespace

Desktop::~Desktop() {
    // The window manager goes first, while the X server it is connected to still runs.
    testsupport::StopProcess(mWindowManager);
    testsupport::StopProcess(mXServer);
}

QStringList Desktop::MissingTools() {
    QStringList missing;
    // A tool counts as missing when it is not found on the PATH; an empty list means all are
    // present.
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) missing << QString::fromLatin1(tool);
    }
    return missing;
}

QString Desktop::Start(const QString& folder) {
    const QStringList missing = MissingTools();
    if (!missing.isEmpty()) return QStringLiteral("missing: ") + missing.join(QLatin1Char(' '));
    testsupport::DieWithParent(mXServer);
    // -displayfd picks a free display and tells us its number.
    mXServer.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // The display number Xvfb writes to descriptor 1, its standard output; an empty line means it
    // failed, and its error output explains why.
    const QByteArray number = testsupport::ReadLine(mXServer);
    if (number.isEmpty()) return QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(mXServer.readAllStandardError());
    // A number such as 99 becomes the display name ":99".
    mDisplay = QLatin1Char(':') + QString::fromLatin1(number);

    // The bus is started only once the display is known; an empty problem means success.
    const QString problem = mBus.Start(folder);
    if (!problem.isEmpty()) return problem;

    // The window manager is ready once it has claimed the screen. On a
    // loaded machine it has been seen to give up before that (it ends, or
    // never claims the screen): it gets a second start.
    QString why;
    for (int attempt = 0; attempt < 2; ++attempt) {
        testsupport::DieWithParent(mWindowManager);
        mWindowManager.setProcessEnvironment(Environment());
        mWindowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // The condition is also met when openbox has ended, so a dead window manager stops the
        // wait early instead of using the full 30 seconds.
        const bool managing = PollUntil(
            [this] {
                const auto out =
                    X(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                return (out && out->contains(QStringLiteral("window id"))) ||
                       mWindowManager.state() == QProcess::NotRunning;
            },
            kWindowManagerWaitMs);
        // Success needs both the screen claim and a window manager still running; one that claimed
        // the screen and then ended counts as a failure.
        if (managing && mWindowManager.state() != QProcess::NotRunning) return {};
        // Killed and waited for, so the error output read next is complete and the second attempt
        // does not overlap the first.
        mWindowManager.kill();
        mWindowManager.waitForFinished(kToolWaitMs);
        why = QString::fromLocal8Bit(mWindowManager.readAllStandardError());
    }
    return QStringLiteral("openbox did not start: ") + why;
}

void Desktop::StopXServer() {
    mXServer.terminate();
    mXServer.waitForFinished(kToolWaitMs);
}

QProcessEnvironment Desktop::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Every tool and the program connect to this display through the xcb platform; the Wayland
    // variable is removed so Qt cannot pick an outer compositor.
    environment.insert(QStringLiteral("DISPLAY"), mDisplay);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    return environment;
}

std::optional<QString> Desktop::X(const QString& program, const QStringList& arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.start(program, arguments);
    // A timeout, a crash or any nonzero exit code all give nullopt; otherwise the tool's standard
    // output is returned.
    if (!tool.waitForFinished(kToolWaitMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

namespace {

// The first window xdotool finds with these criteria that has a real size:
// Qt keeps 1x1 helper windows, named like the program's.
std::optional<QString> FindSized(const Desktop& desktop, const QStringList& search, const QString& except, int ms) {
    // Ids equal to except are skipped, and so is any window 50 pixels or smaller on either side;
    // when the time runs out with no match the result is nullopt.
    std::optional<QString> found;
    PollUntil(
        [&] {
            const auto out = desktop.X(QStringLiteral("xdotool"), search);
            if (!out) return false;
            for (const QString& line : out->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QString id = line.trimmed();
                if (id == except) continue;
                const auto area = desktop.ClientArea(id);
                if (area && area->width() > 50 && area->height() > 50) {
                    found = id;
                    return true;
                }
            }
            return false;
        },
        ms);
    return found;
}

}  // namespace

std::optional<QString> Desktop::WaitForWindow(const QString& title, qint64 pid, int ms) const {
    QStringList search{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible")};
    // A copy that has just ended may leave its windows on the screen a moment longer.
    if (pid > 0) search << QStringLiteral("--pid") << QString::number(pid);
    // The title is escaped and anchored at both ends, so it must be the whole window name, matched
    // literally.
    search << QStringLiteral("--name") << QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
    return FindSized(*this, search, QString(), ms);
}

// Any visible, named window of the process other than except, such as a dialog next to the main
// window.
std::optional<QString> Desktop::WaitForOtherWindow(qint64 pid, const QString& except, int ms) const {
    return FindSized(*this,
                     {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), QStringLiteral(".*")},
                     except, ms);
}

// Also counts as gone when xwininfo fails because the id no longer exists.
bool Desktop::WindowGone(const QString& id) const { return !Viewable(id); }

bool Desktop::Type(const QString& window, const QStringList& keys, int apartMs) const {
    // Activation with --sync waits until the window is active, so the keys reach it; apartMs is
    // the delay between keys.
    if (!X(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window})) return false;
    return X(QStringLiteral("xdotool"),
             QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(apartMs)} + keys)
        .has_value();
}

bool Desktop::TypeUntilGone(const QString& window, const QStringList& keys, int ms, int everyMs) const {
    QElapsedTimer waited;
    waited.start();
    // Types the keys again each round until the window goes; after each round it waits up to
    // everyMs for the window to disappear.
    while (waited.elapsed() < ms) {
        if (WindowGone(window)) return true;
        // A window that went meanwhile can't be activated: only that failure counts.
        if (!Type(window, keys)) return WindowGone(window);
        if (testsupport::WaitUntil([&] { return WindowGone(window); }, everyMs)) return true;
    }
    return WindowGone(window);
}

bool Desktop::TypeText(const QString& window, const QString& text) const {
    if (!X(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window})) return false;
    // Types the text character by character, 30 ms apart, into the activated window.
    return X(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text})
        .has_value();
}

bool Desktop::HoldKey(const QString& window, const QString& key, int ms,
                      const std::function<bool()>& meanwhile) const {
    if (!X(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window})) return false;
    // Through the XTEST extension (no --window): a key sent to a window as an
    // event of its own would not be repeated.
    if (!X(QStringLiteral("xdotool"), {QStringLiteral("keydown"), key})) return false;
    // The hold is split around the step; for ms 101 the waits are 50 and 51, so the total equals
    // ms.
    QThread::msleep(static_cast<unsigned long>(ms / 2));
    // The key comes up whatever the step did, or it would go on repeating.
    const bool done = !meanwhile || meanwhile();
    QThread::msleep(static_cast<unsigned long>(ms - ms / 2));
    // False when the key could not be released or the step failed.
    return X(QStringLiteral("xdotool"), {QStringLiteral("keyup"), key}).has_value() && done;
}

bool Desktop::Click(const QString& window, int x, int y, int clicks) const {
    if (!X(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window})) return false;
    // Moves the pointer to x,y relative to the window, then clicks button 1 clicks times, 80 ms
    // apart.
    return X(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                                         QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"),
                                         QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("80"),
                                         QStringLiteral("1")})
        .has_value();
}

std::optional<QRect> Desktop::ClientArea(const QString& window) const {
    const auto report = X(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (!report) return std::nullopt;
    const auto x = Field(*report, QStringLiteral("Absolute upper-left X"));
    const auto y = Field(*report, QStringLiteral("Absolute upper-left Y"));
    const auto width = Field(*report, QStringLiteral("Width"));
    const auto height = Field(*report, QStringLiteral("Height"));
    // Any of the four fields missing from the report gives nullopt.
    if (!x || !y || !width || !height) return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

// The client area grown by the frame the window manager reports; client 100,120 600x400 with
// extents 1, 1, 20, 1 gives 99,100 602x421.
std::optional<QRect> Desktop::FrameArea(const QString& window) const {
    const auto client = ClientArea(window);
    const auto extents = X(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!client || !extents) return std::nullopt;
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(*extents);
    // A reply without four numbers, such as for a window with no frame extents, gives nullopt.
    if (!match.hasMatch()) return std::nullopt;
    const int left = match.captured(1).toInt();
    const int right = match.captured(2).toInt();
    const int top = match.captured(3).toInt();
    const int bottom = match.captured(4).toInt();
    return client->adjusted(-left, -top, right, bottom);
}

bool Desktop::Viewable(const QString& window) const {
    const auto report = X(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    // Only a window the X server reports as viewable counts; an unmapped or unknown id does not.
    return report && report->contains(QStringLiteral("Map State: IsViewable"));
}

void Desktop::Screenshot(const QString& path) const {
    // Without the import tool the screenshot is skipped silently.
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) return;
    X(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
}

WaylandDesktop::~WaylandDesktop() { testsupport::StopProcess(mCompositor); }

QStringList WaylandDesktop::MissingTools() {
    QStringList missing;
    for (const char* tool : {"weston", "weston-debug", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) missing << QString::fromLatin1(tool);
    }
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    // Qt's Wayland platform plugin must be in the platforms folder under Qt's plugin path, or no
    // program could connect.
    if (QDir(plugins).entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty())
        missing << QStringLiteral("Qt's wayland platform (qt6-wayland)");
    return missing;
}

QString WaylandDesktop::Start(const QString& folder) {
    const QStringList missing = MissingTools();
    if (!missing.isEmpty()) return QStringLiteral("missing: ") + missing.join(QStringLiteral(", "));
    // In the test's own runtime folder, beside any other test's compositor.
    static int started = 0;
    mSocket = QStringLiteral("veilnest-e2e-%1-%2").arg(QCoreApplication::applicationPid()).arg(++started);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    testsupport::DieWithParent(mCompositor);
    mCompositor.setProcessEnvironment(environment);
    // The compositor's own output is discarded; its log goes to weston.log through --log, and that
    // file is returned when the start fails.
    mCompositor.setStandardOutputFile(QProcess::nullDevice());
    mCompositor.setStandardErrorFile(QProcess::nullDevice());
    // --debug lets weston-debug read the scene graph; --idle-time=0 keeps the
    // shell from locking the screen.
    mCompositor.start(QStringLiteral("weston"),
                      {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + mSocket,
                       QStringLiteral("--no-config"), QStringLiteral("--idle-time=0"), QStringLiteral("--debug"),
                       QStringLiteral("--width=1280"), QStringLiteral("--height=800"),
                       QStringLiteral("--log=") + folder + QStringLiteral("/weston.log")});
    if (!mCompositor.waitForStarted(kToolWaitMs)) return QStringLiteral("weston did not start");
    // Ready once the scene graph lists the first output; the condition is also met when the
    // compositor has ended, which then counts as a failure.
    const bool serving = PollUntil(
        [this] {
            const auto graph = SceneGraph();
            return (graph && graph->contains(QStringLiteral("Output 0"))) || mCompositor.state() == QProcess::NotRunning;
        },
        kToolWaitMs);
    if (!serving || mCompositor.state() == QProcess::NotRunning) {
        QFile log(folder + QStringLiteral("/weston.log"));
        return QStringLiteral("weston did not start: ") +
               (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString());
    }
    // The bus is started only after the compositor serves, and its result becomes Start's result.
    return mBus.Start(folder);
}

QProcessEnvironment WaylandDesktop::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), mSocket);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    // Qt 6.4's wayland platform and the EGL driver it loads leave a few
    // objects unfreed at the end; the leak checker is told they are not ours.
    // The driver is unloaded before the check and built without frame
    // pointers, so only a stack taken by the full unwinder when the memory
    // was allocated still names who asked for it.
    QString leaks = environment.value(QStringLiteral("LSAN_OPTIONS"));
    // Options already set are kept, separated from the added ones by ':'.
    if (!leaks.isEmpty()) leaks += QLatin1Char(':');
    environment.insert(QStringLiteral("LSAN_OPTIONS"), leaks + QStringLiteral("fast_unwind_on_malloc=0:suppressions=") +
                                                           QStringLiteral(VEILNEST_E2E_WAYLAND_LEAKS));
    return environment;
}

std::optional<QString> WaylandDesktop::SceneGraph() const {
    QProcess tool;
    QProcessEnvironment environment = Environment();
    tool.setProcessEnvironment(environment);
    tool.setStandardErrorFile(QProcess::nullDevice());
    // Error output is discarded; a timeout, crash or nonzero exit gives nullopt.
    tool.start(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
    if (!tool.waitForFinished(kToolWaitMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

bool WaylandDesktop::WaitForWindow(const QString& title, qint64 pid, int ms) const {
    // "View 0 (role xdg_toplevel, PID 123, surface ID 7, top-level window 'Veilnest' of veilnest, 0x...)"
    const QRegularExpression view(QStringLiteral("role xdg_toplevel, PID %1, .*top-level window '%2'")
                                      .arg(pid)
                                      .arg(QRegularExpression::escape(title)));
    return PollUntil(
        [&] {
            const auto graph = SceneGraph();
            return graph && view.match(*graph).hasMatch();
        },
        ms);
}

RunningProgram::RunningProgram(const Session& desktop) : mDesktop(desktop) {
    testsupport::DieWithParent(mProcess);
    // Standard output and error arrive as one stream, which Output collects.
    mProcess.setProcessChannelMode(QProcess::MergedChannels);
}

RunningProgram::~RunningProgram() { testsupport::StopProcess(mProcess); }

QString RunningProgram::Executable() {
    // Another build of the program can be put to the same tests.
    const QString other = qEnvironmentVariable("VEILNEST_E2E_EXECUTABLE");
    // A non-empty VEILNEST_E2E_EXECUTABLE replaces the path built into the tests.
    return other.isEmpty() ? QStringLiteral(VEILNEST_EXECUTABLE) : other;
}

bool RunningProgram::Start(const QProcessEnvironment& extra) {
    QProcessEnvironment environment = mDesktop.Environment();
    // Extra variables override the session's ones with the same names.
    for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
    mProcess.setProcessEnvironment(environment);
    mProcess.start(Executable(), {});
    return mProcess.waitForStarted(kToolWaitMs);
}

bool RunningProgram::Ended(int ms) {
    // True when the program ended within ms or had already stopped.
    if (mProcess.waitForFinished(ms) || mProcess.state() == QProcess::NotRunning) return true;
    // What the program wrote so far is saved before gdb attaches and the process is stopped.
    mOutput += QString::fromLocal8Bit(mProcess.readAll());
    // Where it hangs is what the failure must show.
    if (!QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty()) {
        QProcess gdb;
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(mProcess.processId()), QStringLiteral("-batch"),
                                          QStringLiteral("-ex"), QStringLiteral("thread apply all bt 40")});
        // gdb gets 30 seconds; only frame lines (starting with '#') and thread headers are added
        // to the output.
        if (gdb.waitForFinished(30000)) {
            for (const QByteArray& line : gdb.readAll().split('\n')) {
                if (line.startsWith('#') || line.startsWith("Thread")) mOutput += QString::fromLocal8Bit(line) + QLatin1Char('\n');
            }
        }
    }
    testsupport::StopProcess(mProcess);
    // A program that had to be stopped counts as not having ended.
    return false;
}

bool RunningProgram::Running() const { return mProcess.state() != QProcess::NotRunning; }

bool RunningProgram::EndedNormally() const {
    // Says only that the program was not killed by a signal; the exit code comes from ExitStatus.
    return mProcess.state() == QProcess::NotRunning && mProcess.exitStatus() == QProcess::NormalExit;
}

int RunningProgram::ExitStatus() const { return mProcess.exitCode(); }

qint64 RunningProgram::ProcessId() const { return mProcess.processId(); }

void RunningProgram::Signal(int signo) const {
    // Nothing is sent while there is no process id.
    if (mProcess.processId() > 0) ::kill(pid_t(mProcess.processId()), signo);
}

QString RunningProgram::Output() {
    // Each call adds what has newly arrived, so earlier output, including gdb traces, is kept.
    mOutput += QString::fromLocal8Bit(mProcess.readAll());
    return mOutput;
}

}  // namespace e2e
