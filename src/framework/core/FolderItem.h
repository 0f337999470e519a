#pragma once

#include "framework/core/Date.h"

#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace fw {

class FolderItem;
using FolderItemPtr = std::shared_ptr<FolderItem>;

// A file-system item by absolute path. It need not exist. The Finder-style
// flags map onto Linux: Visible is "not named in the parent's .hidden file",
// Locked is the immutable attribute.
//
// Symbolic links: the item is the link itself for Exists (a dangling link
// exists), IsAlias, SetName, Delete, Locked, SameObjectAs and the .hidden entry,
// because renaming or hiding a link leaves its target alone; Directory, Count,
// Item, the dates, Length and the access tests look through it at its target.
class FolderItem {
public:
    // A relative path is taken from the current folder; the path is cleaned
    // ("a//b/../c" becomes "a/c").
    explicit FolderItem(const QString& absolutePath);

    static FolderItemPtr FromPath(const QString& absolutePath);  // nullptr for an empty path

    // Error of the last operation that failed (an errno value), 0 after success.
    int LastErrorCode() const { return mLastError; }

    QString NativePath() const { return mPath; }
    QString AbsolutePath() const { return mPath; }
    // The path with every character a POSIX shell treats specially escaped by a backslash.
    QString ShellPath() const;

    QString Name() const;  // "/" for the root folder
    // Renames in place, never replacing an existing item (EEXIST), and the item
    // follows its new name. The .hidden entry moves along, so the visible state
    // stays with the item and a stale entry of the new name doesn't hide it.
    // When the entry can't be carried (the list can't be read or written, or the
    // item is listed and the new name can't be: EINVAL for a newline), nothing is
    // renamed, or the rename is undone, and false is returned with the list's
    // errno. Only when even the undo fails does the item stay under its new name,
    // still reported as a failure. "/" can't be renamed (EPERM).
    bool SetName(const QString& newName);
    QString DisplayName() const { return Name(); }

    FolderItemPtr Parent() const;  // nullptr for "/"
    FolderItemPtr Child(const QString& name) const;  // nullptr for "", ".", ".." or a name with "/"

    bool Exists() const;      // the path names something (a dangling link counts)
    bool Directory() const;   // a folder, following links
    bool IsAlias() const;     // a symbolic link
    int Count() const;        // entries one level down ("." and ".." not counted); 0 for a file
    FolderItemPtr Item(int index) const;  // 1-based, in name order

    // Birth time where the file system keeps it, else the modification time (the
    // change time would move with every rename and chmod). Date(0) when the item
    // can't be examined or its file system answers a birth time of 0 (unknown):
    // callers that cache dates ask Exists first.
    Date CreationDate() const;
    Date ModificationDate() const;
    // The two, as they give them, from one look at the item; nothing when it
    // can't be examined (links followed), where both give Date(0).
    std::optional<std::pair<Date, Date>> CreationAndModificationDates() const;
    qint64 Length() const;          // bytes of a file, 0 for a folder or a missing item

    // Not named in the parent's .hidden list; "/" and a list that can't be read count as visible.
    bool Visible() const;
    // Hiding a missing item is refused (ENOENT) so no stale entry is written.
    bool SetVisible(bool visible);
    bool Locked() const;
    bool SetLocked(bool locked);  // needs CAP_LINUX_IMMUTABLE to set or clear

    // For the effective user and group.
    bool IsReadable() const;
    bool IsWriteable() const;

    bool Delete();          // a file, or an empty folder
    bool CreateAsFolder();

    // Same object on disk (device and inode of the item itself, so a link is not
    // its target; links among the parent folders are followed). Two missing items
    // are never the same.
    bool SameObjectAs(const FolderItem& other) const;

private:
    friend class FolderLooks;
    QString mPath;
    mutable int mLastError = 0;
};

// Looks at many items one after another, most of them sharing a few folders
// (a catalog save reads every item's dates and visible state). Inside a
// plat::OneLook scope each folder is opened once, and its .hidden list read
// once, for as long as nothing else runs and nothing is changed through the
// platform layer: an item is examined from its open folder instead of by its
// whole path. Each answer is the one the item's own getter would give at that
// moment; outside a scope, and for an item whose folder can't be opened, the
// getters answer.
class FolderLooks {
public:
    FolderLooks();
    ~FolderLooks();
    FolderLooks(const FolderLooks&) = delete;
    FolderLooks& operator=(const FolderLooks&) = delete;

    // item.CreationAndModificationDates()
    std::optional<std::pair<Date, Date>> CreationAndModificationDates(const FolderItem& item);
    // item.Visible()
    bool Visible(const FolderItem& item);

private:
    struct Folder;
    // The open folder of `item`, with the item's name in it; nullptr when
    // the item's own getters must answer.
    Folder* folderOf(const FolderItem& item, QStringView& name);

    quint64 mGeneration = 0;
    std::unordered_map<QString, std::unique_ptr<Folder>> mFolders;
    Folder* mLast = nullptr;  // the folder asked after last
    QString mLastFolder;
    QString mLastPath;  // the item asked after last, in mLast
    qsizetype mLastSlash = 0;
};

}  // namespace fw
