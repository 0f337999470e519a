#pragma once

#include <QMimeType>
#include <QString>

#include <optional>

// What the info panel and the icon code say about an item: its kind text and,
// for a folder, how many items it holds one level down.
namespace plat::ItemKind {

// Exactly this text for every folder (a link to a folder included): the icon
// code picks the generic folder icon by it.
inline constexpr const char* kFolderKind = "Folder";
// A symbolic link whose target is gone.
inline constexpr const char* kDanglingLinkKind = "Alias";

// The kind text of the item at `path`: kFolderKind for a folder, else the
// shared MIME database's description of the file's type (for instance "plain
// text document"), kDanglingLinkKind for a link that leads nowhere, and an
// empty text when nothing is at `path`.
QString KindOf(const QString& path);

// The type of the file at `path` in the shared MIME database: by its name
// first, and by its first bytes only when the name says nothing and it is a
// regular file (so a device or a pipe is never opened). A folder is
// "inode/directory"; nothing at `path` gives an invalid type.
QMimeType MimeTypeOf(const QString& path);

// Entries of `folder` one level down, "." and ".." not counted; 0 for
// anything that is not a readable folder.
int CountItems(const QString& folder);

// Entries of `folder` one level down that a file manager shows: names that
// don't begin with "." and aren't listed in the folder's .hidden file.
// nullopt when the folder can't be read.
std::optional<int> CountVisibleItems(const QString& folder);

}  // namespace plat::ItemKind
