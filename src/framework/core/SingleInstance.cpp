#include "framework/core/SingleInstance.h"

#include "framework/core/Application.h"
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
        std::fprintf(stderr, "No private runtime folder: another copy of the program can't be detected\n");
        return Role::First;
    }
    const QByteArray lockPath = QFile::encodeName(LockPath());
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "The lock %s can't be opened: %s\n", lockPath.constData(), std::strerror(errno));
        return Role::First;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) {
            std::fprintf(stderr, "The lock %s can't be taken: %s\n", lockPath.constData(), std::strerror(error));
            return Role::First;
        }
        TellFirstCopy();
        return Role::Other;
    }
    mLockFd = fd;
    if (!Listen()) std::fprintf(stderr, "Later copies of the program can't reach this one\n");
    return Role::First;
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
                peer->write("ok\n");
                peer->flush();
                peer->disconnectFromServer();
                if (Activated) Application::Guard(Activated);
            });
        }
    });
    return true;
}

void SingleInstance::TellFirstCopy() const {
    // The first copy takes the lock a moment before it listens, so a copy
    // launched in that moment tries again for a while.
    const QDeadlineTimer deadline(kReachTimeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(kActivate);
            if (socket.waitForBytesWritten(int(deadline.remainingTime())))
                socket.waitForReadyRead(int(deadline.remainingTime()));
            return;
        }
        QThread::msleep(50);
    }
    std::fprintf(stderr, "Another copy of the program is running but did not answer\n");
}

}  // namespace fw
