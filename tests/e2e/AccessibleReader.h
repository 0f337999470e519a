#pragma once

// What a window of the real program holds, read as a screen reader reads it:
// at-spi2-core's bus launcher in the desktop's private session, the program
// started with its accessibility on, and its tree read over AT-SPI by
// accessible_tree.py (Debian's python3-pyatspi).
#include "support/Desktop.h"
#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

namespace e2e {

class AccessibleReader {
public:
    explicit AccessibleReader(const Desktop& desktop) : mDesktop(desktop) {}
    ~AccessibleReader() {
        testsupport::StopProcess(mListener);
        QDBusConnection::disconnectFromBus(kConnection);
        // The launcher leaves its bus daemon and the registry behind when it
        // is killed; its process group ends them all.
        if (mBus.processId() > 0) ::kill(-static_cast<pid_t>(mBus.processId()), SIGKILL);
        testsupport::StopProcess(mBus);
    }
    AccessibleReader(const AccessibleReader&) = delete;
    AccessibleReader& operator=(const AccessibleReader&) = delete;

    // Starts the accessibility bus on the desktop; an empty text on success,
    // else what went wrong. A program the desktop starts afterwards with
    // Environment() shows its windows there.
    QString Start() {
        const QString launcher = FirstExecutable({QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                                                  QStringLiteral("/usr/lib/at-spi2-core/at-spi-bus-launcher")});
        if (launcher.isEmpty()) return QStringLiteral("at-spi-bus-launcher is missing (package at-spi2-core)");
        if (!QFileInfo(QString::fromLatin1(kPython)).isExecutable())
            return QStringLiteral("/usr/bin/python3 is missing (package python3-pyatspi)");
        mBus.setChildProcessModifier([] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::setpgid(0, 0);
        });
        mBus.setProcessEnvironment(mDesktop.Environment());
        mBus.start(launcher, {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")});
        if (!mBus.waitForStarted(testsupport::kChildWaitMs)) return QStringLiteral("at-spi-bus-launcher did not start");
        // The program asks the session bus for the accessibility bus as it starts.
        const QDBusConnection session = QDBusConnection::connectToBus(
            mDesktop.Environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), kConnection);
        const bool up = testsupport::WaitUntil(
            [&] { return session.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value(); });
        return up ? QString() : QStringLiteral("the accessibility bus did not come up: ") +
                                    QString::fromLocal8Bit(mBus.readAllStandardError());
    }

    // Keeps a reader's listeners on the bus, as a screen reader does while it
    // runs (accessible_tree.py listen): a program with its accessibility on
    // then reports every key to the bus and acts on it once the reader has
    // answered. With answerMs, a busy reader's, which the bus waits for and
    // which answers each key press and release that late. An empty text once
    // they are there, else what went wrong.
    QString Listen(std::optional<int> answerMs = std::nullopt) {
        testsupport::DieWithParent(mListener);
        mListener.setProcessEnvironment(mDesktop.Environment());
        QStringList arguments{QStringLiteral(VEILNEST_ACCESSIBLE_TREE_SCRIPT), QStringLiteral("-"),
                              QStringLiteral("listen")};
        if (answerMs) arguments << QString::number(*answerMs);
        mListener.start(Python(), arguments);
        const QByteArray line = testsupport::ReadLine(mListener);
        if (line.trimmed() == "listening") return {};
        return QStringLiteral("the listener did not start: ") + QString::fromLocal8Bit(line) +
               QString::fromLocal8Bit(mListener.readAllStandardError());
    }
    // The keys the listener heard pressed so far, by their names ("Delete",
    // "Return"), in order.
    QStringList KeysHeard() {
        while (mListener.waitForReadyRead(500)) mHeard += QString::fromUtf8(mListener.readAllStandardOutput());
        QStringList keys;
        for (const QString& line : mHeard.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("press "))) keys << line.mid(6);
        }
        return keys;
    }

    // What the program is started with to be read.
    static QProcessEnvironment Environment() {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        return environment;
    }
    // The same for a program started while the listener is on the bus: the
    // leak checker is told of the keys Qt's bridge leaves unfreed (see
    // reader-leaks.supp), by the frame that called the allocator, which the
    // full unwinder finds in Qt's code.
    static QProcessEnvironment ListenedToEnvironment() {
        QProcessEnvironment environment = Environment();
        QString leaks = qEnvironmentVariable("LSAN_OPTIONS");
        if (!leaks.isEmpty()) leaks += QLatin1Char(':');
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           leaks + QStringLiteral("fast_unwind_on_malloc=0:malloc_context_size=2:suppressions=") +
                               QStringLiteral(VEILNEST_E2E_READER_LEAKS));
        return environment;
    }

    // Runs accessible_tree.py on the program's windows with these arguments
    // (a verb and what it takes); its output, or nullopt when it failed, and
    // Failure() says why.
    std::optional<QString> Run(qint64 pid, const QStringList& arguments) {
        QProcess script;
        script.setProcessEnvironment(mDesktop.Environment());
        script.start(Python(), QStringList{QStringLiteral(VEILNEST_ACCESSIBLE_TREE_SCRIPT), QString::number(pid)} + arguments);
        if (!script.waitForFinished(kStepMs) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
            mFailure = QString::fromLocal8Bit(script.readAllStandardError());
            return std::nullopt;
        }
        return QString::fromUtf8(script.readAllStandardOutput());
    }

    // How many characters the first node of the program's windows with this
    // role and name holds (a password field's too); nullopt when there is no
    // such node or reading failed.
    std::optional<int> Characters(qint64 pid, const QString& role, const QString& name) {
        const std::optional<QString> out = Run(pid, {QStringLiteral("characters"), role, name});
        if (!out) return std::nullopt;
        bool number = false;
        const int count = out->trimmed().toInt(&number);
        if (number) return count;
        mFailure = QStringLiteral("not a count: ") + *out;
        return std::nullopt;
    }
    QString Failure() const { return mFailure; }

    // Debian's own interpreter: pyatspi is a Debian package for it.
    static QString Python() { return QString::fromLatin1(kPython); }

private:
    static constexpr const char* kPython = "/usr/bin/python3";
    inline static const QString kConnection = QStringLiteral("e2e-accessibility-check");

    static QString FirstExecutable(const QStringList& paths) {
        for (const QString& path : paths) {
            if (QFileInfo(path).isExecutable()) return path;
        }
        return {};
    }

    const Desktop& mDesktop;
    QProcess mBus;
    QProcess mListener;
    QString mHeard;
    QString mFailure;
};

}  // namespace e2e
