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

// Reading a file's first bytes costs far more than matching its name, and the
// list asks for the kinds of all its items at every refresh: the contents are
// read only when the name matches no type.
QMimeType mimeTypeOf(const QString& path, const struct stat& target) {
    static const QMimeDatabase database;
    const QFileInfo info(path);
    if (S_ISDIR(target.st_mode)) return database.mimeTypeForName(QStringLiteral("inode/directory"));
    const QMimeType byName = database.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    if (!byName.isDefault() || !S_ISREG(target.st_mode)) return byName;
    return database.mimeTypeForFile(info, QMimeDatabase::MatchContent);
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
    return mimeTypeOf(path, target).comment();
}

QMimeType MimeTypeOf(const QString& path) {
    struct stat target {};
    if (path.isEmpty() || ::stat(native(path).constData(), &target) != 0) return {};
    return mimeTypeOf(path, target);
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
