#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Linux answers to the questions a Finder-era program asks about files.
// Plain functions on paths; nothing here knows about the framework.
// Functions that report an error return 0 or an errno value.
namespace plat {

// Identity of an object on disk.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileId&) const = default;
};
// By default a symbolic link is followed, so an object reached through a link
// is the object itself; a dangling link has no identity then.
std::optional<FileId> IdentityOf(const QString& path, bool followLinks = true);
// Two paths denote one object; a missing object is never the same as anything.
bool SameObject(const QString& a, const QString& b, bool followLinks = true);

// rename that never replaces an existing item, files and folders alike. Where
// the file system lacks RENAME_NOREPLACE, files go through link+unlink (atomic
// against an existing target) and folders through a test right before rename.
int RenameNoReplace(const QString& from, const QString& to);

// The immutable attribute of the item itself: a symbolic link is not followed
// and never reads as locked. A file system without flags reads as not set.
bool IsImmutable(const QString& path);
// Setting needs CAP_LINUX_IMMUTABLE (EPERM otherwise); setting on a file system
// without flags gives ENOTTY or EOPNOTSUPP, clearing there succeeds. Only
// regular files and folders are opened: other kinds give EOPNOTSUPP.
int SetImmutable(const QString& path, bool on);

// Access for the effective user and group (faccessat with AT_EACCESS), links
// followed. `mode` as for access(2): R_OK, W_OK, X_OK, F_OK.
bool HasAccess(const QString& path, int mode);

// Whether `path` names only the object its text was read from. A name that
// isn't valid UTF-8 reads as text with U+FFFD in place of its bad bytes, and
// that text turned back into bytes names another object or none; so a part of
// `path` holding U+FFFD whose folder also holds an entry that isn't valid
// UTF-8 and reads as that same text makes the path ambiguous.
bool PathIsUnambiguous(const QString& path);

// Birth time in ms since 1970 where the file system keeps it (links followed).
std::optional<qint64> BirthTimeMs(const QString& path);

// The modification time and, where the file system keeps it, the birth time
// of an item, in ms since 1970, from one look at it (links followed);
// nullopt when it can't be examined.
struct ItemTimes {
    qint64 modifiedMs = 0;
    std::optional<qint64> bornMs;
};
std::optional<ItemTimes> TimesOf(const QString& path);
// The same for the item `name` inside the folder open at `folderFd` (an
// O_PATH descriptor will do), without walking the folder's path again.
std::optional<ItemTimes> TimesAt(int folderFd, const QByteArray& name);

}  // namespace plat
