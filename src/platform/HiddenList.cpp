#include "platform/HiddenList.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::HiddenList {

namespace {

QByteArray listPath(const QString& folder) {
    QByteArray path = QFile::encodeName(folder);
    if (!path.endsWith('/')) path += '/';
    return path + kFileName;
}

// The list as it is on disk, one entry a line, bytes untouched.
struct Listing {
    int error = 0;        // errno of a list that exists but can't be read
    bool exists = false;
    struct stat info {};  // of the list, when it exists
    QList<QByteArray> lines;
};

Listing load(const QString& folder) {
    Listing listing;
    // O_NONBLOCK: a FIFO named .hidden must not hang us; it is refused below.
    const int fd = ::open(listPath(folder).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) listing.error = errno;
        return listing;
    }
    listing.exists = true;
    if (::fstat(fd, &listing.info) != 0 || !S_ISREG(listing.info.st_mode)) {
        listing.error = S_ISDIR(listing.info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return listing;
    }
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            listing.error = errno;
            break;
        }
        bytes.append(buffer, n);
    }
    ::close(fd);
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.isEmpty()) listing.lines.append(line);
    }
    return listing;
}

int writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += n;
    }
    return 0;
}

// Creates a fresh temporary file beside the list; mode 0666 less the umask, as
// any new file of the user's.
int createTemporary(const QByteArray& path, QByteArray& tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        const int fd = ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int fillTemporary(int fd, const Listing& old, const QByteArray& bytes) {
    if (const int err = writeAll(fd, bytes)) return err;
    if (old.exists) {
        // Another user's list stays theirs where we may say so (root); the
        // chown comes first because it may clear set-id bits.
        if (old.info.st_uid != ::geteuid() || old.info.st_gid != ::getegid()) {
            if (::fchown(fd, old.info.st_uid, old.info.st_gid) != 0) {
                // Not allowed to give the file away: it becomes ours, as any rewrite would.
            }
        }
        if (::fchmod(fd, old.info.st_mode & 07777) != 0) return errno;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

int store(const QString& folder, const Listing& old, const QList<QByteArray>& lines) {
    const QByteArray path = listPath(folder);
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) return ELOOP;
    if (lines.isEmpty()) {
        if (!old.exists) return 0;
        return (::unlink(path.constData()) == 0 || errno == ENOENT) ? 0 : errno;
    }
    QByteArray bytes;
    for (const QByteArray& line : lines) bytes += line + '\n';

    QByteArray tempPath;
    const int fd = createTemporary(path, tempPath);
    if (fd < 0) return errno;
    int err = fillTemporary(fd, old, bytes);
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tempPath.constData(), path.constData()) != 0) err = errno;
    if (err != 0) ::unlink(tempPath.constData());
    return err;
}

}  // namespace

QStringList Read(const QString& folder, int* error) {
    const Listing listing = load(folder);
    if (error) *error = listing.error;
    QStringList names;
    for (const QByteArray& line : listing.lines) names.append(QFile::decodeName(line));
    return names;
}

bool Contains(const QString& folder, const QString& name) {
    return IsListableName(name) && load(folder).lines.contains(QFile::encodeName(name));
}

bool IsListableName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QChar(0)) && name != QStringLiteral(".") && name != QStringLiteral("..");
}

int Set(const QString& folder, const QString& name, bool hidden) {
    if (!IsListableName(name)) return hidden ? EINVAL : 0;  // such a name is never listed
    Listing listing = load(folder);
    if (listing.error) return listing.error;
    const QByteArray entry = QFile::encodeName(name);
    if (listing.lines.contains(entry) == hidden) return 0;
    QList<QByteArray> lines = listing.lines;
    if (hidden) lines.append(entry); else lines.removeAll(entry);
    return store(folder, listing, lines);
}

int Rename(const QString& folder, const QString& oldName, const QString& newName) {
    if (oldName == newName) return 0;
    Listing listing = load(folder);
    if (listing.error) return listing.error;
    const QByteArray oldEntry = QFile::encodeName(oldName);
    const QByteArray newEntry = QFile::encodeName(newName);
    const bool oldListed = IsListableName(oldName) && listing.lines.contains(oldEntry);
    const bool newListed = IsListableName(newName) && listing.lines.contains(newEntry);
    if (!oldListed && !newListed) return 0;
    if (oldListed && !IsListableName(newName)) return EINVAL;
    QList<QByteArray> lines;
    for (const QByteArray& line : listing.lines) {
        if (newListed && line == newEntry) continue;
        // The new name takes the old one's place, so the order stays as it was.
        if (oldListed && line == oldEntry) {
            if (!lines.contains(newEntry)) lines.append(newEntry);
            continue;
        }
        lines.append(line);
    }
    return store(folder, listing, lines);
}

}  // namespace plat::HiddenList
