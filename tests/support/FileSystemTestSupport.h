#pragma once

// Helpers for tests that need a user without root's rights or the immutable
// attribute. Header only, so any test folder may include it.

#include "platform/FileSystem.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fstest {

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

inline QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Makes every folder from the test program's temporary base down to `path`
// searchable by others for the object's life, so an unprivileged child can
// reach `path`. Folders above the base are never changed: Usable() is false
// when one of them isn't searchable.
class SearchableForOthers {
public:
    explicit SearchableForOthers(const QString& path) {
        const QString base = QDir::cleanPath(testsupport::HomePath() + QStringLiteral("/.."));
        QString dir = QDir::cleanPath(path);
        bool belowBase = true;
        for (;;) {
            struct stat st {};
            if (::stat(native(dir).constData(), &st) != 0) { mUsable = false; break; }
            if (!(st.st_mode & S_IXOTH)) {
                if (!belowBase || ::chmod(native(dir).constData(), (st.st_mode & 07777) | S_IXOTH) != 0) {
                    mUsable = false;
                    break;
                }
                mChanged.emplace_back(dir, st.st_mode & 07777);
            }
            if (dir == base) belowBase = false;
            if (dir == QStringLiteral("/")) break;
            dir = QDir::cleanPath(dir + QStringLiteral("/.."));
        }
    }
    ~SearchableForOthers() {
        for (const auto& [dir, mode] : mChanged) ::chmod(native(dir).constData(), mode);
    }
    SearchableForOthers(const SearchableForOthers&) = delete;
    SearchableForOthers& operator=(const SearchableForOthers&) = delete;
    bool Usable() const { return mUsable; }

private:
    bool mUsable = true;
    std::vector<std::pair<QString, mode_t>> mChanged;
};

// Counts failed checks inside a child process and names them on stderr.
struct ChildChecks {
    int failures = 0;
    void operator()(bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "child check failed: %s\n", what);
            ++failures;
        }
    }
};

// The files this process holds open, as /proc names them: "<path> (deleted)"
// once nothing names them any more.
inline QStringList OpenFiles() {
    QStringList names;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        names << fd.symLinkTarget();
    }
    return names;
}

// Whether this process still holds open a file that lay at `path` and is
// gone from there (deleted, or replaced by a rename). Only the path asked
// about counts: the process may have been handed other deleted files by
// whoever started it.
inline bool HoldsGoneFile(const QString& path) { return OpenFiles().contains(path + QStringLiteral(" (deleted)")); }

// Puts `content` at `path` as another program's save would: a new file
// renamed over the old one, which whoever has it open still reads.
inline bool ReplaceAsAnotherProgram(const QString& path, const QByteArray& content) {
    const QString written = path + QStringLiteral(".another-program");
    QFile file(written);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size() &&
           file.flush() && ::rename(native(written).constData(), native(path).constData()) == 0;
}

// Only root can switch to another user; tests that need one skip otherwise.
inline bool IsRoot() { return ::geteuid() == 0; }

inline const char* kNoNobodyMessage =
    "needs root that may switch to user 65534 (a container may not map that user)";

// Hands `path` to user and group 65534; false where that user doesn't exist for
// the kernel (an unmapped id in a user namespace) or we aren't root.
inline bool GiveToNobody(const QString& path) {
    return IsRoot() && ::chown(native(path).constData(), kNobody, kNoGroup) == 0;
}

enum class Drop { RealAndEffective, EffectiveOnly };
inline constexpr int kCouldNotDrop = -2;

// Runs `body` in a child process as user and group 65534 and returns its result
// (the number of failed checks), kCouldNotDrop when the child couldn't become
// that user (callers skip), or -1 when the child died. EffectiveOnly keeps root
// as the real user, to tell effective-id checks from real-id ones.
inline int RunAsNobody(const std::function<int()>& body, Drop drop = Drop::RealAndEffective) {
    constexpr int kDropFailedStatus = 200;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        bool dropped = ::setgroups(0, nullptr) == 0;
        if (drop == Drop::RealAndEffective) {
            dropped = dropped && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0;
        } else {
            dropped = dropped && ::setegid(kNoGroup) == 0 && ::seteuid(kNobody) == 0;
        }
        if (!dropped) ::_exit(kDropFailedStatus);
        const int failures = body();
        std::fflush(nullptr);
        ::_exit(failures > 100 ? 100 : failures);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == kDropFailedStatus ? kCouldNotDrop : WEXITSTATUS(status);
}

// Clears the immutable attribute of `path` when it goes, so a failing test
// never leaves an item the temporary folder's cleanup can't remove.
class ImmutableGuard {
public:
    explicit ImmutableGuard(QString path) : mPath(std::move(path)) {}
    ~ImmutableGuard() { plat::SetImmutable(mPath, false); }
    ImmutableGuard(const ImmutableGuard&) = delete;
    ImmutableGuard& operator=(const ImmutableGuard&) = delete;
    // Sets the attribute; false when this process or file system can't.
    bool Set() { return plat::SetImmutable(mPath, true) == 0; }

private:
    QString mPath;
};

inline const char* kNoImmutableMessage =
    "the immutable attribute can't be set here (not root, or the temporary folder's file system has no flags)";

// Things that may stand where a program expects a file, each made for real.
enum class NonFile { Fifo, Socket, Device };
inline constexpr NonFile kNonFiles[] = {NonFile::Fifo, NonFile::Socket, NonFile::Device};
inline const char* NameOf(NonFile kind) {
    switch (kind) {
    case NonFile::Fifo: return "FIFO";
    case NonFile::Socket: return "socket";
    case NonFile::Device: return "device";
    }
    return "?";
}

// Makes `kind` at `path`. The device is a null device of the test's own where
// mknod is allowed, else a link to the system's.
inline bool MakeNonFile(NonFile kind, const QString& path) {
    const QByteArray p = native(path);
    switch (kind) {
    case NonFile::Fifo:
        return ::mkfifo(p.constData(), 0600) == 0;
    case NonFile::Socket: {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (size_t(p.size()) >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, p.constData(), size_t(p.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        return made;
    }
    case NonFile::Device:
        return ::mknod(p.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0 || ::symlink("/dev/null", p.constData()) == 0;
    }
    return false;
}

// The kind of what stands at `path` itself (S_IFIFO, S_IFSOCK, ...); 0 when nothing.
inline mode_t KindAt(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Stands in for the writer that a reader of a FIFO would wait for: while it
// lives it opens the FIFO at `path` (anything else there is left alone) for
// writing again and again, which succeeds only when
// someone has the FIFO open for reading, and counts those times. A reader
// blocked in open() goes on (and reads nothing), so code that would hang for
// good finishes and its test fails on Waiters() instead of hanging the suite.
class FifoWatch {
public:
    explicit FifoWatch(const QString& path) : mPath(native(path)), mThread([this] { run(); }) {}
    ~FifoWatch() {
        mStop = true;
        mThread.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;
    int Waiters() const { return mWaiters; }

private:
    void run() {
        while (!mStop) {
            struct stat st {};
            const bool fifo = ::stat(mPath.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
            const int fd = fifo ? ::open(mPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1;
            if (fd >= 0) {
                ++mWaiters;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    QByteArray mPath;
    std::atomic<bool> mStop{false};
    std::atomic<int> mWaiters{0};
    std::thread mThread;
};

// Runs `save` in a child process that dies of SIGXFSZ, as a kill would stop
// it, once it has written `limit` bytes into one file. True when it died so.
inline bool KilledHalfWay(const std::function<void()>& save, rlim_t limit = 4096) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const struct rlimit noCore {0, 0};
        const struct rlimit small {limit, limit};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, SIG_DFL);
        if (::setrlimit(RLIMIT_FSIZE, &small) == 0) save();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

// Runs `body` in a child process that may write no file beyond `limit` bytes,
// as on a full disk: a write past it fails (EFBIG) instead of killing the
// child. Returns the body's result (the number of failed checks), -1 when the
// child died.
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const struct rlimit small {limit, limit};
        std::signal(SIGXFSZ, SIG_IGN);
        const int failures = ::setrlimit(RLIMIT_FSIZE, &small) == 0 ? body() : 1;
        std::fflush(nullptr);
        ::_exit(failures > 100 ? 100 : failures);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file in `folder` whose name is `name` byte for byte, valid UTF-8 or not;
// `bytes` is its content.
inline bool WriteFileNamed(const QString& folder, const QByteArray& name, const QByteArray& bytes) {
    const int fd = ::open((native(folder) + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// Gives every name below `folder` that isn't UTF-8 a plain one, so that Qt,
// which can't spell such names, can remove the folder afterwards.
inline void RenameNonUtf8Names(const QString& folder) {
    const QByteArray path = native(folder);
    std::vector<QByteArray> names;
    if (DIR* dir = ::opendir(path.constData())) {
        while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    int number = 0;
    for (const QByteArray& name : names) {
        if (name == "." || name == "..") continue;
        QString plain = QFile::decodeName(name);
        if (QString::fromUtf8(name).toUtf8() != name) {
            do {
                plain = QStringLiteral("not-utf8-%1").arg(++number);
            } while (QFileInfo::exists(folder + QLatin1Char('/') + plain));
            if (::rename((path + '/' + name).constData(), native(folder + QLatin1Char('/') + plain).constData()) != 0) {
                continue;
            }
        }
        if (KindAt(folder + QLatin1Char('/') + plain) == S_IFDIR) RenameNonUtf8Names(folder + QLatin1Char('/') + plain);
    }
}

// The content of `name` (bytes) in `folder`; empty when it can't be read.
inline QByteArray ReadFileNamed(const QString& folder, const QByteArray& name) {
    QByteArray bytes;
    const int fd = ::open((native(folder) + '/' + name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the kernel tells of a folder's entries (inotify), read as it comes.
class FolderEvents {
public:
    FolderEvents(const QString& folder, uint32_t mask)
        : mFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          mWatch(mFd < 0 ? -1 : ::inotify_add_watch(mFd, QFile::encodeName(folder).constData(), mask)) {}
    ~FolderEvents() {
        if (mFd >= 0) ::close(mFd);
    }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    bool Usable() const { return mWatch >= 0; }

protected:
    // Each event since the last call, with the name of the entry it is about.
    template <typename Each>
    void ForEach(Each each) {
        alignas(struct inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(mFd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(at);
                if (event->len > 0) each(event->mask, event->name);
                at += sizeof(struct inotify_event) + event->len;
            }
        }
    }

private:
    int mFd;
    int mWatch;
};

// Counts how often the folder's .hidden list is opened, as the kernel sees it.
// Closings are watched too: the kernel folds an event into the same one
// still unread before it, and an opening is never like a closing.
class ListOpenings : public FolderEvents {
public:
    explicit ListOpenings(const QString& folder) : FolderEvents(folder, IN_OPEN | IN_CLOSE) {}
    // The openings since the last call.
    int Take() {
        int count = 0;
        ForEach([&](uint32_t mask, const char* name) { count += (mask & IN_OPEN) && qstrcmp(name, ".hidden") == 0; });
        return count;
    }
};

// The names items of a folder were renamed to, in the order the kernel
// tells, each time one is: how often an item was hidden or shown there.
class ListRenames : public FolderEvents {
public:
    explicit ListRenames(const QString& folder) : FolderEvents(folder, IN_MOVED_TO) {}
    // The new names since the last call, but that of the folder's .hidden
    // list, which each change rewrites.
    QStringList Take() {
        QStringList names;
        ForEach([&](uint32_t, const char* name) {
            if (qstrcmp(name, ".hidden") != 0) names << QFile::decodeName(name);
        });
        return names;
    }
};

}  // namespace fstest
