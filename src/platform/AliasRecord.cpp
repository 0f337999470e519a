/*
 * Builds the byte records the header describes and resolves them back to a path. Create cleans the
 * path, takes its device and inode through IdentityOf and its kind and birth time through statx,
 * and writes them in that order. Decode checks every length before it reads a field. Resolve
 * decodes, then tries the stored path, a scan of its folder, the bare path and the dot-toggled
 * name in turn. isTheRecordedItem is the shared test that keeps a newcomer reusing a freed inode
 * number from passing as the recorded item.
 */
#include "platform/AliasRecord.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::AliasRecord {

namespace {

constexpr qsizetype kHeaderSize = 1 + 4;
constexpr qsizetype kIdSize = 8 + 8;
// Kind, birth seconds and nanoseconds, after the identity in version 2.
constexpr qsizetype kBirthSize = 1 + 8 + 4;

struct Born {
    quint8 kind = 0;
    qint64 seconds = 0;
    quint32 nanoseconds = 0;
};

// The kind and birth time of `name` in the folder `dirFd` (or of a path with
// AT_FDCWD), the item itself rather than a link's target.
std::optional<Born> bornOf(int dirFd, const char* name) {
    struct statx sx {};
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME, &sx) != 0) return std::nullopt;
    Born born;
    // The type bits shifted down: a regular file (0100000) gives 8 and a folder (0040000) gives 4.
    // No real item gives 0, which Decode relies on.
    born.kind = quint8((sx.stx_mode & S_IFMT) >> 12);
    // A file system that keeps no birth time leaves both fields 0, which is later read as not
    // known.
    if (sx.stx_mask & STATX_BTIME) {
        born.seconds = sx.stx_btime.tv_sec;
        born.nanoseconds = sx.stx_btime.tv_nsec;
    }
    return born;
}

// Whether the entry whose device and inode are the record's is the recorded
// item, not one made later that was given its freed number.
bool isTheRecordedItem(int dirFd, const char* name, const Contents& stored) {
    // A version 1 record has no kind, so the caller's device and inode match decides alone.
    if (stored.kind == 0) return true;
    const std::optional<Born> born = bornOf(dirFd, name);
    if (!born || born->kind != stored.kind) return false;
    const bool recordKnowsBirth = stored.bornSeconds != 0 || stored.bornNanoseconds != 0;
    const bool itemKnowsBirth = born->seconds != 0 || born->nanoseconds != 0;
    // With the birth time unknown on either side, the kind is the only check left.
    if (!recordKnowsBirth || !itemKnowsBirth) return true;
    return born->seconds == stored.bornSeconds && born->nanoseconds == stored.bornNanoseconds;
}

void appendBigEndian64(QByteArray& out, quint64 value) {
    char buffer[8];
    qToBigEndian(value, buffer);
    out.append(buffer, 8);
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a"; "/a" (slash at 0) and a path with no slash give "/".
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path) { return path.section(QLatin1Char('/'), -1); }

QString join(const QString& folder, const QString& name) {
    // Keeps an item of the root at "/name" rather than "//name".
    return folder == QStringLiteral("/") ? QLatin1Char('/') + name : folder + QLatin1Char('/') + name;
}

bool exists(const QString& path) { return IdentityOf(path, false).has_value(); }

// The entry of `folder` that is the object `id`, without following links.
// d_ino is only a hint (a mount point shows the covered inode), so every
// candidate is confirmed by fstatat.
QString findInFolder(const QString& folder, const Contents& stored) {
    const FileId& id = stored.id;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return {};
    QString found;
    while (const struct dirent* entry = ::readdir(dir)) {
        if (quint64(entry->d_ino) != id.inode) continue;
        const char* name = entry->d_name;
        // "." and ".." are never the item, even when their inode matches.
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (quint64(st.st_dev) == id.device && quint64(st.st_ino) == id.inode &&
            isTheRecordedItem(::dirfd(dir), name, stored)) {
            found = join(folder, QFile::decodeName(name));
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

QByteArray Create(const QString& path) {
    if (!QDir::isAbsolutePath(path)) return {};
    // The identity and the stored bytes both use the cleaned path, so a record never holds ".." or
    // doubled slashes.
    const QString clean = QDir::cleanPath(path);
    const auto id = IdentityOf(clean, false);
    if (!id) return {};
    const QByteArray utf8 = clean.toUtf8();
    const std::optional<Born> born = bornOf(AT_FDCWD, QFile::encodeName(clean).constData());
    if (!born) return {};
    QByteArray out;
    out.reserve(kHeaderSize + utf8.size() + kIdSize + kBirthSize);
    out.append(char(kVersion));
    char length[4];
    qToBigEndian(quint32(utf8.size()), length);
    out.append(length, 4);
    out.append(utf8);
    appendBigEndian64(out, id->device);
    appendBigEndian64(out, id->inode);
    out.append(char(born->kind));
    appendBigEndian64(out, quint64(born->seconds));
    char nanoseconds[4];
    qToBigEndian(born->nanoseconds, nanoseconds);
    out.append(nanoseconds, 4);
    return out;
}

std::optional<Contents> Decode(const QByteArray& record) {
    if (record.size() < kHeaderSize + kIdSize) return std::nullopt;
    const quint8 version = quint8(record.at(0));
    if (version != 1 && version != kVersion) return std::nullopt;
    // For a version 2 record of "/a": 5 header + 2 path + 16 identity + 13 birth = 36 bytes, so
    // the length field must read 36 − 5 − 29 = 2.
    const qsizetype tail = kIdSize + (version == 1 ? 0 : kBirthSize);
    const quint64 length = qFromBigEndian<quint32>(record.constData() + 1);
    // A zero length is refused, and the exact match refuses trailing bytes as well as a record cut
    // short.
    if (length == 0 || record.size() < kHeaderSize + tail || length != quint64(record.size() - kHeaderSize - tail)) {
        return std::nullopt;
    }
    const char* ids = record.constData() + kHeaderSize + length;
    Contents c;
    c.version = version;
    c.path = QString::fromUtf8(record.constData() + kHeaderSize, qsizetype(length));
    c.id.device = qFromBigEndian<quint64>(ids);
    c.id.inode = qFromBigEndian<quint64>(ids + 8);
    if (version >= 2) {
        c.kind = quint8(ids[kIdSize]);
        c.bornSeconds = qint64(qFromBigEndian<quint64>(ids + kIdSize + 1));
        c.bornNanoseconds = qFromBigEndian<quint32>(ids + kIdSize + 9);
        // No item has no kind: such a record was never made here.
        if (c.kind == 0) return std::nullopt;
    }
    // A NUL inside the path would cut it short when it is handed to the C calls below.
    if (!QDir::isAbsolutePath(c.path) || c.path.contains(QChar(0))) return std::nullopt;
    return c;
}

Resolution Resolve(const QByteArray& record) {
    const auto stored = Decode(record);
    if (!stored) return {};
    const QString& path = stored->path;
    // An older record sets needsUpdate even when the stored path still holds the item.
    const bool older = stored->version < kVersion;
    if (IdentityOf(path, false) == stored->id &&
        isTheRecordedItem(AT_FDCWD, QFile::encodeName(path).constData(), *stored)) {
        return {path, older};
    }

    const QString folder = folderOf(path);
    // The root has no folder to search.
    if (path != QStringLiteral("/")) {
        const QString moved = findInFolder(folder, *stored);
        if (!moved.isEmpty()) return {moved, true};
    }
    // Whatever now sits at the path is taken, with needsUpdate set so the record is rebuilt for
    // the new object.
    if (exists(path)) return {path, true};

    const QString name = nameOf(path);
    if (name.isEmpty()) return {};
    // ".notes" becomes "notes" and "notes" becomes ".notes".
    const QString other = name.startsWith(QLatin1Char('.')) ? name.mid(1) : QLatin1Char('.') + name;
    // A name of "." gives "", ".." gives "." and "..." gives "..": all are refused.
    if (!other.isEmpty() && other != QStringLiteral(".") && other != QStringLiteral("..")) {
        const QString candidate = join(folder, other);
        if (exists(candidate)) return {candidate, true};
    }
    return {};
}

}  // namespace plat::AliasRecord
