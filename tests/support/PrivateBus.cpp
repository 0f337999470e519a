/*
 * Runs a throwaway dbus-daemon as a child process and points DBUS_SESSION_BUS_ADDRESS at it for as
 * long as a PrivateBus lives. The constructor saves the old value of the variable first, so the
 * destructor can stop the daemon and then put that value back. Start writes a bus configuration
 * into the given folder, launches the daemon and takes the first line it prints as the address.
 * ReadLine, StopProcess and WaitUntil are shared helpers bounded by kChildWaitMs, and
 * DieWithParent makes each child get SIGKILL if the test program dies.
 */
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace testsupport {

void DieWithParent(QProcess& process) {
    // The modifier runs in the child between fork and exec, so the death signal is set on the
    // child itself; it only takes effect if it is set before start().
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

QByteArray ReadLine(QProcess& process) {
    QElapsedTimer clock;
    clock.start();
    // waitForReadyRead may return with only part of a line, so this loops; each wait gets only
    // what is left of the budget, so after 59000 ms of partial output the next wait is at most
    // 1000 ms.
    while (!process.canReadLine()) {
        const qint64 left = kChildWaitMs - clock.elapsed();
        // An empty result means a timeout, or that the child ended or closed its output before a
        // whole line came; Start treats empty as failure.
        if (left <= 0 || !process.waitForReadyRead(int(left))) return {};
    }
    return process.readLine().trimmed();
}

void StopProcess(QProcess& process) {
    // Returns early for a process that never started or has already ended, so Stop followed by the
    // destructor kills at most once.
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(kChildWaitMs);
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    // done is tested before the clock, so a condition that is already true returns at once without
    // running events, and a false result always means done() was false at its last call.
    while (!done()) {
        if (clock.elapsed() >= ms) return false;
        // Runs events for up to 10 ms, then sleeps 1 ms so the loop does not spin when nothing is
        // pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// qgetenv gives a null array when the variable is unset and an empty, non-null one when it is set
// to nothing; the destructor relies on that difference.
PrivateBus::PrivateBus() : mSavedAddress(qgetenv("DBUS_SESSION_BUS_ADDRESS")) {}

PrivateBus::~PrivateBus() {
    StopProcess(mDaemon);
    // A variable that was unset before is unset again, not left as an empty string.
    if (mSavedAddress.isNull()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else qputenv("DBUS_SESSION_BUS_ADDRESS", mSavedAddress);
}

bool PrivateBus::Installed() { return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty(); }

QString PrivateBus::Start(const QString& folder) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) return QStringLiteral("dbus-daemon is not installed");
    const QString config = folder + QStringLiteral("/bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("can't write ") + config;
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig>\n"
                              "  <type>session</type>\n"
                              "  <listen>unix:dir=%1</listen>\n"
                              "  <auth>EXTERNAL</auth>\n"
                              "  <policy context=\"default\">\n"
                              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                              "    <allow eavesdrop=\"true\"/>\n"
                              "    <allow own=\"*\"/>\n"
                              "  </policy>\n"
                              "</busconfig>\n")
                   .arg(folder)
                   .toUtf8());
    file.close();
    DieWithParent(mDaemon);
    // --print-address writes the address on standard output; --nofork keeps the daemon as this
    // very child, so kill and processId reach it.
    mDaemon.start(program, {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                            QStringLiteral("--nofork")});
    if (!mDaemon.waitForStarted(kChildWaitMs)) return QStringLiteral("dbus-daemon did not start");
    mAddress = QString::fromUtf8(ReadLine(mDaemon));
    if (mAddress.isEmpty()) return QStringLiteral("dbus-daemon printed no address: ") + mDaemon.readAllStandardError();
    // Set only after an address was read, so a failed Start leaves the variable as it was.
    qputenv("DBUS_SESSION_BUS_ADDRESS", mAddress.toUtf8());
    return {};
}

void PrivateBus::Stop() { StopProcess(mDaemon); }

}  // namespace testsupport
