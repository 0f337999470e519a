#include "platform/ItemKind.h"

#include "platform/HiddenList.h"
#include "platform/OneLook.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>

#include <mutex>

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

// What a regular file's type was found to be, by its name and by its
// contents. Matching a name against the database's patterns costs more than
// renaming the file, and reading its first bytes more still; an item is asked
// for its type several times whenever it is hidden or shown, under the same
// names again and again, and its contents don't change with its name. Types
// by contents are kept for the file as it was then (same file, size and
// modification time).
struct KnownTypes {
    static constexpr qsizetype kMostKept = 4096;

    std::mutex mutex;
    QHash<QString, QMimeType> byName;
    QHash<QByteArray, QMimeType> byContents;

    // The file (device and inode) with its size and modification time.
    static QByteArray keyOf(const struct stat& st) {
        const qint64 parts[] = {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size),
                                qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
        return QByteArray(reinterpret_cast<const char*>(parts), sizeof parts);
    }
    template <typename Key, typename Find>
    QMimeType known(QHash<Key, QMimeType>& types, const Key& key, Find find) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (const auto it = types.constFind(key); it != types.constEnd()) return it.value();
        }
        const QMimeType type = find();
        const std::lock_guard<std::mutex> lock(mutex);
        if (types.size() >= kMostKept) types.clear();
        types.insert(key, type);
        return type;
    }
};

// Reading a file's first bytes costs far more than matching its name, and the
// list asks for the kinds of all its items at every refresh: the contents are
// read only when the name matches no type.
QMimeType mimeTypeOf(const QString& path, const struct stat& target) {
    static const QMimeDatabase database;
    static KnownTypes known;
    const QFileInfo info(path);
    if (S_ISDIR(target.st_mode)) return database.mimeTypeForName(QStringLiteral("inode/directory"));
    // Devices, pipes and sockets have types of their own, whatever their names.
    if (!S_ISREG(target.st_mode)) return database.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    const QMimeType byName = known.known(known.byName, info.fileName(), [&] {
        return database.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    });
    if (!byName.isDefault()) return byName;
    return known.known(known.byContents, KnownTypes::keyOf(target),
                       [&] { return database.mimeTypeForFile(info, QMimeDatabase::MatchContent); });
}

}  // namespace

QString KindOf(const QString& path) {
    struct stat own {};
    if (path.isEmpty() || OneLook::Stat(native(path), false, own) != 0) return {};
    struct stat target {};
    if (OneLook::Stat(native(path), true, target) != 0) {
        return S_ISLNK(own.st_mode) ? QString::fromLatin1(kDanglingLinkKind) : QString();
    }
    if (S_ISDIR(target.st_mode)) return QString::fromLatin1(kFolderKind);
    return mimeTypeOf(path, target).comment();
}

QMimeType MimeTypeOf(const QString& path) {
    struct stat target {};
    if (path.isEmpty() || OneLook::Stat(native(path), true, target) != 0) return {};
    return mimeTypeOf(path, target);
}

int CountItems(const QString& folder) {
    int count = 0;
    forEachEntry(folder, [&](const char*) { ++count; });
    return count;
}

std::optional<int> CountVisibleItems(const QString& folder) {
    const QStringList listed = HiddenList::Read(folder);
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
