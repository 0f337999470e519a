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

void appendBigEndian64(QByteArray& out, quint64 value) {
    char buffer[8];
    qToBigEndian(value, buffer);
    out.append(buffer, 8);
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path) { return path.section(QLatin1Char('/'), -1); }

QString join(const QString& folder, const QString& name) {
    return folder == QStringLiteral("/") ? QLatin1Char('/') + name : folder + QLatin1Char('/') + name;
}

bool exists(const QString& path) { return IdentityOf(path, false).has_value(); }

// The entry of `folder` that is the object `id`, without following links.
// d_ino is only a hint (a mount point shows the covered inode), so every
// candidate is confirmed by fstatat.
QString findInFolder(const QString& folder, const FileId& id) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return {};
    QString found;
    while (const struct dirent* entry = ::readdir(dir)) {
        if (quint64(entry->d_ino) != id.inode) continue;
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (quint64(st.st_dev) == id.device && quint64(st.st_ino) == id.inode) {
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
    const QString clean = QDir::cleanPath(path);
    const auto id = IdentityOf(clean, false);
    if (!id) return {};
    const QByteArray utf8 = clean.toUtf8();
    QByteArray out;
    out.reserve(kHeaderSize + utf8.size() + kIdSize);
    out.append(char(kVersion));
    char length[4];
    qToBigEndian(quint32(utf8.size()), length);
    out.append(length, 4);
    out.append(utf8);
    appendBigEndian64(out, id->device);
    appendBigEndian64(out, id->inode);
    return out;
}

std::optional<Contents> Decode(const QByteArray& record) {
    if (record.size() < kHeaderSize + kIdSize || quint8(record.at(0)) != kVersion) return std::nullopt;
    const quint64 length = qFromBigEndian<quint32>(record.constData() + 1);
    if (length == 0 || length != quint64(record.size() - kHeaderSize - kIdSize)) return std::nullopt;
    const char* ids = record.constData() + kHeaderSize + length;
    Contents c;
    c.path = QString::fromUtf8(record.constData() + kHeaderSize, qsizetype(length));
    c.id.device = qFromBigEndian<quint64>(ids);
    c.id.inode = qFromBigEndian<quint64>(ids + 8);
    if (!QDir::isAbsolutePath(c.path) || c.path.contains(QChar(0))) return std::nullopt;
    return c;
}

Resolution Resolve(const QByteArray& record) {
    const auto stored = Decode(record);
    if (!stored) return {};
    const QString& path = stored->path;
    if (IdentityOf(path, false) == stored->id) return {path, false};

    const QString folder = folderOf(path);
    if (path != QStringLiteral("/")) {
        const QString moved = findInFolder(folder, stored->id);
        if (!moved.isEmpty()) return {moved, true};
    }
    if (exists(path)) return {path, true};

    const QString name = nameOf(path);
    if (name.isEmpty()) return {};
    const QString other = name.startsWith(QLatin1Char('.')) ? name.mid(1) : QLatin1Char('.') + name;
    if (!other.isEmpty() && other != QStringLiteral(".") && other != QStringLiteral("..")) {
        const QString candidate = join(folder, other);
        if (exists(candidate)) return {candidate, true};
    }
    return {};
}

}  // namespace plat::AliasRecord
