#include "platform/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Opens without following the path's last component into a device or FIFO
// that could block, and without needing write access.
int openForFlags(const QByteArray& path) {
    return ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

std::optional<FileId> IdentityOf(const QString& path) {
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0) return std::nullopt;
    return FileId{quint64(st.st_dev), quint64(st.st_ino)};
}

bool SameObject(const QString& a, const QString& b) {
    const auto ia = IdentityOf(a);
    const auto ib = IdentityOf(b);
    return ia && ib && *ia == *ib;
}

int RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray f = native(from);
    const QByteArray t = native(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without RENAME_NOREPLACE: a hard link fails atomically on an
    // existing target for files; folders get a test right before the rename.
    struct stat st {};
    if (::lstat(f.constData(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(f.constData(), t.constData()) != 0) return errno;
        if (::unlink(f.constData()) != 0) {
            const int err = errno;
            ::unlink(t.constData());
            return err;
        }
        return 0;
    }
    struct stat target {};
    if (::lstat(t.constData(), &target) == 0) return EEXIST;
    return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
}

bool IsImmutable(const QString& path) {
    const int fd = openForFlags(native(path));
    if (fd < 0) return false;
    int flags = 0;
    const bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return ok && (flags & FS_IMMUTABLE_FL) != 0;
}

int SetImmutable(const QString& path, bool on) {
    const int fd = openForFlags(native(path));
    if (fd < 0) return errno;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        const int err = errno;
        ::close(fd);
        // Without flag support nothing is locked, so clearing is already done.
        return (!on && (err == ENOTTY || err == EOPNOTSUPP || err == EINVAL)) ? 0 : err;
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

std::optional<qint64> BirthTimeMs(const QString& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, native(path).constData(), 0, STATX_BTIME, &sx) != 0) return std::nullopt;
    if ((sx.stx_mask & STATX_BTIME) == 0) return std::nullopt;
    return qint64(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1000000;
}

}  // namespace plat
