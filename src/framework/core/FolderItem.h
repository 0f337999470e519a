#pragma once

#include "framework/core/Date.h"

#include <QString>

#include <memory>

namespace fw {

class FolderItem;
using FolderItemPtr = std::shared_ptr<FolderItem>;

// A file-system item by absolute path. It need not exist. The Finder-style
// flags map onto Linux: Visible is "not named in the parent's .hidden file",
// Locked is the immutable attribute.
class FolderItem {
public:
    explicit FolderItem(const QString& absolutePath);

    static FolderItemPtr FromPath(const QString& absolutePath);

    // Error of the last operation that failed (an errno value), 0 after success.
    int LastErrorCode() const { return mLastError; }

    QString NativePath() const { return mPath; }
    QString AbsolutePath() const { return mPath; }
    // The path with every character a POSIX shell treats specially escaped by a backslash.
    QString ShellPath() const;

    QString Name() const;
    // Renames in place, never replacing an existing item; the .hidden entry moves along.
    bool SetName(const QString& newName);
    QString DisplayName() const { return Name(); }

    FolderItemPtr Parent() const;  // nullptr for "/"
    FolderItemPtr Child(const QString& name) const;

    bool Exists() const;      // the path names something (a dangling link counts)
    bool Directory() const;   // a folder, following links
    bool IsAlias() const;     // a symbolic link
    int Count() const;        // entries one level down ("." and ".." not counted); 0 for a file
    FolderItemPtr Item(int index) const;  // 1-based, in name order

    Date CreationDate() const;      // birth time where the file system keeps it, else the change time
    Date ModificationDate() const;
    qint64 Length() const;          // bytes of a file, 0 for a folder

    bool Visible() const;
    bool SetVisible(bool visible);
    bool Locked() const;
    bool SetLocked(bool locked);

    bool IsReadable() const;
    bool IsWriteable() const;

    bool Delete();          // a file, or an empty folder
    bool CreateAsFolder();

    // Same object on disk (device and inode); two missing items are never the same.
    bool SameObjectAs(const FolderItem& other) const;

private:
    QString mPath;
    mutable int mLastError = 0;
};

}  // namespace fw
