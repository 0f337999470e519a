#include "platform/HiddenList.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>

namespace plat::HiddenList {

namespace {

QString listPath(const QString& folder) { return QDir(folder).filePath(QString::fromLatin1(kFileName)); }

int write(const QString& folder, const QStringList& names) {
    const QString path = listPath(folder);
    if (names.isEmpty()) {
        if (!QFile::exists(path)) return 0;
        return QFile::remove(path) ? 0 : (errno ? errno : EIO);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return errno ? errno : EACCES;
    QByteArray bytes;
    for (const QString& name : names) bytes += QFile::encodeName(name) + '\n';
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return errno ? errno : EIO;
    }
    return file.commit() ? 0 : (errno ? errno : EIO);
}

}  // namespace

QStringList Read(const QString& folder) {
    QFile file(listPath(folder));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList names;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        if (!line.isEmpty()) names.append(QFile::decodeName(line));
    }
    return names;
}

bool Contains(const QString& folder, const QString& name) { return Read(folder).contains(name); }

int Set(const QString& folder, const QString& name, bool hidden) {
    if (name.isEmpty() || name.contains(QLatin1Char('\n'))) return EINVAL;
    QStringList names = Read(folder);
    const bool listed = names.contains(name);
    if (listed == hidden) return 0;
    if (hidden) names.append(name); else names.removeAll(name);
    return write(folder, names);
}

int Rename(const QString& folder, const QString& oldName, const QString& newName) {
    QStringList names = Read(folder);
    if (!names.contains(oldName)) return 0;
    names.removeAll(oldName);
    if (!names.contains(newName)) names.append(newName);
    return write(folder, names);
}

}  // namespace plat::HiddenList
