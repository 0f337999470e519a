#include "platform/ItemKind.h"

#include "platform/HiddenList.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

#include <dirent.h>
#include <sys/stat.h>

namespace plat::ItemKind {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Calls `visit` with every entry name of `folder` but "." and "..";
// false when the folder can't be opened.
template <typename Visit>
bool forEachEntry(const QString& folder, Visit visit) {
    DIR* dir = ::opendir(native(folder).constData());
    if (!dir) return false;
    while (const struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0) continue;
        visit(name);
    }
    ::closedir(dir);
    return true;
}

}  // namespace

QString KindOf(const QString& path) {
    struct stat own {};
    if (path.isEmpty() || ::lstat(native(path).constData(), &own) != 0) return {};
    struct stat target {};
    if (::stat(native(path).constData(), &target) != 0) {
        return S_ISLNK(own.st_mode) ? QString::fromLatin1(kDanglingLinkKind) : QString();
    }
    if (S_ISDIR(target.st_mode)) return QString::fromLatin1(kFolderKind);
    // Only a regular file's contents are read to tell its type; a device or a
    // pipe is named by the database from its inode type without opening it.
    const QMimeDatabase::MatchMode mode =
        S_ISREG(target.st_mode) ? QMimeDatabase::MatchDefault : QMimeDatabase::MatchExtension;
    static const QMimeDatabase database;
    return database.mimeTypeForFile(QFileInfo(path), mode).comment();
}

int CountItems(const QString& folder) {
    int count = 0;
    forEachEntry(folder, [&](const char*) { ++count; });
    return count;
}

std::optional<int> CountVisibleItems(const QString& folder) {
    int readError = 0;
    const QStringList listed = HiddenList::Read(folder, &readError);
    const QSet<QString> hidden(listed.cbegin(), listed.cend());
    int count = 0;
    const bool ok = forEachEntry(folder, [&](const char* name) {
        if (name[0] == '.') return;
        if (!hidden.isEmpty() && hidden.contains(QFile::decodeName(name))) return;
        ++count;
    });
    if (!ok) return std::nullopt;
    return count;
}

}  // namespace plat::ItemKind
