#include "platform/FileSystem.h"

#include "platform/HiddenList.h"
#include "platform/OneLook.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool flagsMayBeOpened(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

// Opens a regular file or folder for the flag ioctls without following a final
// link, without blocking and without needing write access. Anything else (a
// device, a FIFO, a socket) is refused, so asking about it has no side effect.
int openForFlags(const QString& path, int& error) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        error = errno == ELOOP ? EOPNOTSUPP : errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !flagsMayBeOpened(st.st_mode)) {
        error = EOPNOTSUPP;
        ::close(fd);
        return -1;
    }
    return fd;
}

bool flagsUnsupported(int err) { return err == ENOTTY || err == EOPNOTSUPP || err == EINVAL; }

bool isUtf8(const QByteArray& bytes) { return QString::fromUtf8(bytes).toUtf8() == bytes; }

// Whether `folder` holds an entry that isn't valid UTF-8 and reads as `name`.
bool holdsUndecodableNamed(const QByteArray& folder, const QString& name) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        if (!isUtf8(bytes) && QFile::decodeName(bytes) == name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// No RENAME_NOREPLACE here, and no hard links either: the target is tested right
// before the rename, which leaves a short race but never replaces an item we saw.
int renameIfTargetMissing(const QByteArray& from, const QByteArray& to) {
    struct stat target {};
    if (::lstat(to.constData(), &target) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

}  // namespace

std::optional<FileId> IdentityOf(const QString& path, bool followLinks) {
    struct stat st {};
    if (OneLook::Stat(native(path), followLinks, st) != 0) return std::nullopt;
    return FileId{quint64(st.st_dev), quint64(st.st_ino)};
}

bool SameObject(const QString& a, const QString& b, bool followLinks) {
    const auto ia = IdentityOf(a, followLinks);
    const auto ib = IdentityOf(b, followLinks);
    return ia && ib && *ia == *ib;
}

int RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray f = native(from);
    const QByteArray t = native(to);
    // Both folders change; the lists they hold only when one of the names is a list.
    const QLatin1String list(HiddenList::kFileName);
    const bool movesList = from.section(QLatin1Char('/'), -1) == list || to.section(QLatin1Char('/'), -1) == list;
    const struct Forget {
        bool all;
        ~Forget() { all ? OneLook::Forget() : OneLook::ForgetStats(); }
    } forget{movesList};
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL also means "a folder into itself"; the fallbacks below meet that
    // case again and report it.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat st {};
    if (::lstat(f.constData(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return renameIfTargetMissing(f, t);
    // A hard link fails atomically on an existing target.
    if (::link(f.constData(), t.constData()) != 0) {
        const int err = errno;
        if (err == EPERM || err == EOPNOTSUPP || err == EMLINK) return renameIfTargetMissing(f, t);
        return err;
    }
    if (::unlink(f.constData()) != 0) {
        const int err = errno;
        ::unlink(t.constData());
        return err;
    }
    return 0;
}

bool IsImmutable(const QString& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, native(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx) != 0) return false;
    // statx answers without opening the item, so no read right is needed.
    if (sx.stx_attributes_mask & STATX_ATTR_IMMUTABLE) return (sx.stx_attributes & STATX_ATTR_IMMUTABLE) != 0;
    if (!flagsMayBeOpened(sx.stx_mode)) return false;
    int error = 0;
    const int fd = openForFlags(path, error);
    if (fd < 0) return false;
    int flags = 0;
    const bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return ok && (flags & FS_IMMUTABLE_FL) != 0;
}

int SetImmutable(const QString& path, bool on) {
    const struct Forget {
        ~Forget() { OneLook::ForgetStats(); }
    } forget;
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0) return errno;
    if (!flagsMayBeOpened(st.st_mode)) return (!on && !IsImmutable(path)) ? 0 : EOPNOTSUPP;
    int error = 0;
    const int fd = openForFlags(path, error);
    if (fd < 0) return error;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        const int err = errno;
        ::close(fd);
        // Without flag support nothing is locked, so clearing is already done.
        return (!on && flagsUnsupported(err)) ? 0 : err;
    }
    const int wanted = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    int result = 0;
    if (wanted != flags && ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) != 0) result = errno;
    ::close(fd);
    return result;
}

bool HasAccess(const QString& path, int mode) {
    return ::faccessat(AT_FDCWD, native(path).constData(), mode, AT_EACCESS) == 0;
}

bool PathIsUnambiguous(const QString& path) {
    // Only a name holding U+FFFD can have come from bytes that aren't UTF-8.
    if (!path.contains(QChar::ReplacementCharacter)) return true;
    QString folder = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QStringLiteral(".");
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part.contains(QChar::ReplacementCharacter) && holdsUndecodableNamed(native(folder), part)) return false;
        folder = folder == QStringLiteral("/") ? folder + part : folder + QLatin1Char('/') + part;
    }
    return true;
}

namespace {
std::optional<ItemTimes> timesAt(int folderFd, const char* path) {
    struct statx sx {};
    if (::statx(folderFd, path, 0, STATX_BTIME | STATX_MTIME, &sx) != 0) return std::nullopt;
    ItemTimes times;
    times.modifiedMs = qint64(sx.stx_mtime.tv_sec) * 1000 + sx.stx_mtime.tv_nsec / 1000000;
    if ((sx.stx_mask & STATX_BTIME) != 0) times.bornMs = qint64(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1000000;
    return times;
}
}  // namespace

std::optional<ItemTimes> TimesOf(const QString& path) { return timesAt(AT_FDCWD, native(path).constData()); }

std::optional<ItemTimes> TimesAt(int folderFd, const QByteArray& name) {
    // An empty name would make statx answer for the descriptor's own path.
    if (name.isEmpty()) return std::nullopt;
    return timesAt(folderFd, name.constData());
}

std::optional<qint64> BirthTimeMs(const QString& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, native(path).constData(), 0, STATX_BTIME, &sx) != 0) return std::nullopt;
    if ((sx.stx_mask & STATX_BTIME) == 0) return std::nullopt;
    return qint64(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1000000;
}

}  // namespace plat
