#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Linux answers to the questions a Finder-era program asks about files.
// Plain functions on absolute paths; nothing here knows about the framework.
namespace plat {

// Identity of an object on disk.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileId&) const = default;
};
std::optional<FileId> IdentityOf(const QString& path);  // follows links
bool SameObject(const QString& a, const QString& b);

// rename that never replaces an existing item. Returns 0 or an errno value.
int RenameNoReplace(const QString& from, const QString& to);

// The immutable attribute. A file system without flags reads as not set.
bool IsImmutable(const QString& path);
int SetImmutable(const QString& path, bool on);  // 0 or an errno value

// Access for the effective user (faccessat with AT_EACCESS). `mode` as for access(2).
bool HasAccess(const QString& path, int mode);

// Birth time in ms since 1970 where the file system keeps it.
std::optional<qint64> BirthTimeMs(const QString& path);

}  // namespace plat
