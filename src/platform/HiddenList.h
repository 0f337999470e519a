#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The per-folder ".hidden" file that Linux file managers honour: one name a
// line, matched byte for byte as GLib does. It stands in for the Finder's
// invisible flag.
//
// This is the one reader of such lists, so whatever asks whether a name is
// listed (hiding and showing, the folder-size walker, the open dialog) gets
// the same answer. A line is what lies between two newlines; empty lines
// list nothing. A ".hidden" that is a symbolic link, that is no regular file
// or that is larger than kMaxBytes lists nothing and can't be changed: Check
// reports ELOOP, EISDIR or EINVAL, or EFBIG.
//
// Every change reads the list, edits it and writes it whole to a temporary file
// in the same folder that is then renamed over the old one, so a crash or a
// full disk leaves either the old list or the new one; what a killed save left
// beside it goes at the next change of that list. Lines this program did
// not touch are kept byte for byte, the file keeps its permission bits and (as
// far as the user may) its owner. A list that exists but can't be read or
// used is never rewritten: the change fails instead of losing the names
// already listed. A ".hidden" that is no regular file (a link, a FIFO, a
// device, a folder) is never even opened.
namespace plat::HiddenList {

inline constexpr const char* kFileName = ".hidden";
// Longer than this it is not a list anyone keeps by hand; reading it whole
// would only cost memory.
inline constexpr qsizetype kMaxBytes = 1 << 20;

// What a list says, as the file managers read it: a list that is missing or
// can't be used lists nothing. Check tells the two apart.

// The lines of the list in the folder open at `folderFd` (an O_PATH
// descriptor will do), bytes untouched.
QList<QByteArray> ReadLinesAt(int folderFd);
// The names listed in `folder`.
QStringList Read(const QString& folder);
// Whether `name` is listed in `folder`.
bool Contains(const QString& folder, const QString& name);

// 0 when `folder` has no list or one that can be used; otherwise the errno
// value of the list that exists but can't be used, which no change writes over.
int Check(const QString& folder);

// Whether `name` can be written as one line of the list at all: not empty, no
// newline, no "/", not "." or "..".
bool IsListableName(const QString& name);

// Add or remove `name`. Returns 0 or an errno value (EINVAL for a name that
// can't be listed). Removing the last name deletes the file.
int Set(const QString& folder, const QString& name, bool hidden);

// Makes `newName` listed exactly when `oldName` was and drops `oldName`, so the
// flag follows an item renamed inside `folder` and a stale entry of the new name
// doesn't hide it. Writes nothing when neither name is listed. Returns 0 or an
// errno value (EINVAL when `oldName` is listed and `newName` can't be).
int Rename(const QString& folder, const QString& oldName, const QString& newName);

}  // namespace plat::HiddenList
