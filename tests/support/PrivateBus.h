#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <functional>

// A session bus of our own for tests that talk D-Bus, and the small helpers
// that run its daemon and other peers as child processes.
namespace testsupport {

// How long a helper process may take to start or to say something.
constexpr int kChildWaitMs = 60000;

// Our helpers must not outlive a test program that crashes.
void DieWithParent(QProcess& process);
// Reads one line of a child's standard output, waiting at most kChildWaitMs.
QByteArray ReadLine(QProcess& process);
void StopProcess(QProcess& process);

// Runs the event loop until `done` answers true or `ms` have passed; answers `done()`.
bool WaitUntil(const std::function<bool()>& done, int ms = kChildWaitMs);

// A private dbus-daemon that no service files come with, so nothing is ever
// activated on it. While it runs, DBUS_SESSION_BUS_ADDRESS names it; the
// variable is put back when the object goes.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    static bool Installed();
    // An empty text on success, else what went wrong.
    QString Start(const QString& folder);
    QString Address() const { return mAddress; }
    void Stop();
    // The daemon itself: stopped (SIGSTOP) it takes messages but answers nothing.
    qint64 ProcessId() const { return mDaemon.processId(); }

private:
    QProcess mDaemon;
    QString mAddress;
    QByteArray mSavedAddress;
};

}  // namespace testsupport

// Skips the test on a machine without dbus-daemon; any other trouble fails it.
#define START_PRIVATE_BUS_OR_SKIP(bus, folder)                                   \
    do {                                                                         \
        if (!testsupport::PrivateBus::Installed())                               \
            GTEST_SKIP() << "dbus-daemon is not installed (package dbus)";       \
        const QString problem = (bus).Start(folder);                             \
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();                 \
    } while (false)
