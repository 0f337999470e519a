#include "framework/core/SingleInstance.h"

#include "framework/core/Application.h"
#include "framework/core/Locale.h"
#include "platform/XdgFolders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

constexpr char kActivate[] = "activate\n";
constexpr char kCameForward[] = "ok\n";
constexpr char kQuitting[] = "quitting\n";

std::atomic<int> gQuitWaitMs{SingleInstance::kQuitWaitMs};

VEILNEST_LOCALISED(SingleInstance, kNoRuntimeFolder,
                   "No private runtime folder: another copy of the program can't be detected")
VEILNEST_LOCALISED(SingleInstance, kLockNotOpened, "The lock %1 can't be opened: %2")
VEILNEST_LOCALISED(SingleInstance, kLockNotTaken, "The lock %1 can't be taken: %2")
VEILNEST_LOCALISED(SingleInstance, kOtherCopyQuitting,
                   "Another copy of the program is quitting: this one starts once it has ended")
VEILNEST_LOCALISED(SingleInstance, kOtherCopyStillQuitting,
                   "Another copy of the program is still quitting: this one does not start")
VEILNEST_LOCALISED(SingleInstance, kOtherCopySilent, "Another copy of the program is running but did not answer")
VEILNEST_LOCALISED(SingleInstance, kNotReachable, "Later copies of the program can't reach this one")

// The person who started the program reads these on the terminal or in the
// session's log: the launch has no window to say them in yet.
void Tell(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }

// The runtime folder must be ours alone: another user's folder, or a link
// put in its place, must not decide which copy runs.
bool UsableFolder(const QString& path) {
    if (path.isEmpty()) return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

SingleInstance::SingleInstance(QString name) : mName(std::move(name)) {}

SingleInstance::~SingleInstance() {
    if (mServer) {
        mServer->close();
        mServer.reset();
    }
    // The socket file goes before the lock, so a copy that takes the lock
    // next never finds a socket nobody listens on.
    if (mLockFd >= 0) ::close(mLockFd);
}

QString SingleInstance::RuntimeFolder() {
    const QString fromXdg = plat::Xdg::RuntimeDir();
    if (UsableFolder(fromXdg)) return fromXdg;
    // Qt makes this one (mode 0700) when $XDG_RUNTIME_DIR is missing or unfit.
    const QString fromQt = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return UsableFolder(fromQt) ? fromQt : QString();
}

QString SingleInstance::LockPath() const { return RuntimeFolder() + QLatin1Char('/') + mName + QStringLiteral(".lock"); }

QString SingleInstance::SocketPath() const {
    return RuntimeFolder() + QLatin1Char('/') + mName + QStringLiteral(".socket");
}

SingleInstance::Role SingleInstance::Claim() {
    if (mLockFd >= 0) return Role::First;
    if (RuntimeFolder().isEmpty()) {
        Tell(kNoRuntimeFolder());
        return Role::First;
    }
    const QByteArray lockPath = QFile::encodeName(LockPath());
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int error = errno;
        Tell(kLockNotOpened().arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(std::strerror(error))));
        return Role::First;
    }
    // The first copy takes the lock a moment before it listens, and lets go
    // of it a moment after it stops listening: a copy launched in either
    // moment tries again for a while.
    const QDeadlineTimer deadline(kReachTimeoutMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return TakeLock(fd);
        if (const int error = errno; error != EWOULDBLOCK) {
            Tell(kLockNotTaken().arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(std::strerror(error))));
            ::close(fd);
            return Role::First;
        }
        const Answer answer = TellFirstCopy();
        if (answer == Answer::CameForward) break;
        if (answer == Answer::Quitting) {
            // Handing over to it would show nothing: it is going away.
            Tell(kOtherCopyQuitting());
            if (WaitForLock(fd)) return TakeLock(fd);
            Tell(kOtherCopyStillQuitting());
            break;
        }
        if (deadline.hasExpired()) {
            Tell(kOtherCopySilent());
            break;
        }
        QThread::msleep(50);
    }
    ::close(fd);
    return Role::Other;
}

SingleInstance::Role SingleInstance::TakeLock(int fd) {
    mLockFd = fd;
    if (!Listen()) Tell(kNotReachable());
    return Role::First;
}

bool SingleInstance::WaitForLock(int fd) const {
    const QDeadlineTimer deadline(gQuitWaitMs.load());
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
}

bool SingleInstance::Listen() {
    mServer = std::make_unique<QLocalServer>();
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that crashed: the lock says nobody listens.
    QLocalServer::removeServer(SocketPath());
    if (!mServer->listen(SocketPath())) {
        mServer.reset();
        return false;
    }
    QObject::connect(mServer.get(), &QLocalServer::newConnection, mServer.get(), [this] {
        while (QLocalSocket* peer = mServer->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                const QByteArray request = peer->readAll();
                if (!request.startsWith(QByteArray(kActivate))) return;
                bool quitting = false;
                if (Quitting) Application::Guard([&] { quitting = Quitting(); });
                peer->write(quitting ? kQuitting : kCameForward);
                peer->flush();
                peer->disconnectFromServer();
                if (!quitting && Activated) Application::Guard(Activated);
            });
        }
    });
    return true;
}

SingleInstance::Answer SingleInstance::TellFirstCopy() const {
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(kReachTimeoutMs)) return Answer::None;
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(kReachTimeoutMs)) return Answer::None;
    // A copy that has stopped turning its event loop (it is ending) never
    // answers; its going closes the connection.
    QByteArray reply;
    const QDeadlineTimer deadline(kReachTimeoutMs);
    while (!reply.contains('\n') && socket.waitForReadyRead(int(deadline.remainingTime()))) reply += socket.readAll();
    reply += socket.readAll();
    if (reply.startsWith(kQuitting)) return Answer::Quitting;
    if (reply.startsWith(kCameForward)) return Answer::CameForward;
    return Answer::None;
}

SingleInstance::QuitWaitOverride::QuitWaitOverride(int ms) : ScopedHook(gQuitWaitMs, ms) {}

}  // namespace fw
