#include "platform/HiddenList.h"

#include "platform/StoredFile.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::HiddenList {

namespace {

QByteArray listPath(const QString& folder) {
    QByteArray path = QFile::encodeName(folder);
    if (!path.endsWith('/')) path += '/';
    return path + kFileName;
}

// The list as it is on disk, bytes untouched. Asking whether a name is
// listed looks through the bytes (an item's hide or show asks several times,
// and a list may name thousands); only a change splits them into lines.
struct Listing {
    int error = 0;        // errno of a list that exists but can't be read
    bool exists = false;
    struct stat info {};  // of the list, when it exists
    QByteArray bytes;

    bool lists(const QByteArray& entry) const {
        if (entry.isEmpty()) return false;
        for (qsizetype at = bytes.indexOf(entry); at >= 0; at = bytes.indexOf(entry, at + 1)) {
            const qsizetype end = at + entry.size();
            if ((at == 0 || bytes[at - 1] == '\n') && (end == bytes.size() || bytes[end] == '\n')) return true;
        }
        return false;
    }
    QList<QByteArray> lines() const {
        QList<QByteArray> lines;
        for (const QByteArray& line : bytes.split('\n')) {
            if (!line.isEmpty()) lines.append(line);
        }
        return lines;
    }
};

Listing load(const QString& folder) {
    Listing listing;
    // A FIFO, a device or a folder named .hidden is never opened: it is refused.
    int error = 0;
    const int fd = StoredFile::OpenRegular(listPath(folder), error, &listing.info);
    if (fd < 0) {
        listing.exists = error != ENOENT && error != ENOTDIR;
        if (listing.exists) listing.error = error;
        return listing;
    }
    listing.exists = true;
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
    listing.bytes = bytes;
    return listing;
}

// A list is saved at every hide and show, and its folder may be huge: the
// folder is searched for what killed saves left only at the first save of its
// list in a run. Leftovers of a later kill are gone with the next run.
void removeLeftoversOnce(const QString& folder, const QByteArray& path) {
    static std::mutex mutex;
    static QSet<QString> searched;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (searched.contains(folder)) return;
        searched.insert(folder);
    }
    StoredFile::RemoveLeftoverTemporaries(path);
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
    removeLeftoversOnce(folder, path);
    if (lines.isEmpty()) {
        if (!old.exists) return 0;
        return (::unlink(path.constData()) == 0 || errno == ENOENT) ? 0 : errno;
    }
    QByteArray bytes;
    for (const QByteArray& line : lines) bytes += line + '\n';

    QByteArray tempPath;
    // Mode 0666 less the umask, as any new file of the user's.
    const int fd = StoredFile::CreateTemporaryBeside(path, 0666, tempPath);
    if (fd < 0) return errno;
    int err = fillTemporary(fd, old, bytes);
    // Closed only after the rename: until then its lock tells other saves it
    // is no leftover. Its bytes are on disk already (fsync), so the close can't lose any.
    if (err == 0 && ::rename(tempPath.constData(), path.constData()) != 0) err = errno;
    if (err != 0) ::unlink(tempPath.constData());
    ::close(fd);
    return err;
}

}  // namespace

QStringList Read(const QString& folder, int* error) {
    const Listing listing = load(folder);
    if (error) *error = listing.error;
    QStringList names;
    for (const QByteArray& line : listing.lines()) names.append(QFile::decodeName(line));
    return names;
}

bool Contains(const QString& folder, const QString& name, int* error) {
    const Listing listing = load(folder);
    if (error) *error = listing.error;
    return IsListableName(name) && listing.lists(QFile::encodeName(name));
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
    if (listing.lists(entry) == hidden) return 0;
    QList<QByteArray> lines = listing.lines();
    if (hidden) lines.append(entry); else lines.removeAll(entry);
    return store(folder, listing, lines);
}

int Rename(const QString& folder, const QString& oldName, const QString& newName) {
    if (oldName == newName) return 0;
    Listing listing = load(folder);
    if (listing.error) return listing.error;
    const QByteArray oldEntry = QFile::encodeName(oldName);
    const QByteArray newEntry = QFile::encodeName(newName);
    const bool oldListed = IsListableName(oldName) && listing.lists(oldEntry);
    const bool newListed = IsListableName(newName) && listing.lists(newEntry);
    if (!oldListed && !newListed) return 0;
    if (oldListed && !IsListableName(newName)) return EINVAL;
    QList<QByteArray> lines;
    for (const QByteArray& line : listing.lines()) {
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
