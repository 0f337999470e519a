#pragma once

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>

// The files this program reads whole and replaces whole: the catalog, the
// settings and the ".hidden" lists.
//
// Something other than a file may stand at their names. Opening a FIFO waits
// for a writer that never comes, and opening a device may do things, so
// whatever is not a regular file is refused before it is opened at all.
//
// A save writes a temporary file beside its target and renames it over. A
// save that is killed leaves that file behind, as large as the target; the
// next save of the same target removes it. A temporary file stays locked
// (flock) while its save is alive, which is how a live save of another
// process is told from a dead one.
namespace plat::StoredFile {

// 0 when `path` (links followed) is a regular file; otherwise ENOENT when
// there is nothing, EISDIR for a folder, EINVAL for anything else that is no
// regular file (a FIFO, a device, a socket), or the error of stat.
int CheckRegular(const QByteArray& path);

// Opens `path` read-only when it is a regular file, never waiting on it and
// never opening anything else. Returns the descriptor, or -1 with `error` set
// as CheckRegular sets it. `info`, when given, receives the file's status.
int OpenRegular(const QByteArray& path, int& error, struct stat* info = nullptr);

// Creates a temporary file ".<name>.XXXXXX" beside `target` (mode `mode`,
// less the umask), locked for as long as the descriptor stays open. Returns
// the descriptor, or -1 with errno set.
int CreateTemporaryBeside(const QByteArray& target, mode_t mode, QByteArray& temporaryPath);

// Removes what killed saves of `target` left: files ".<name>.XXXXXX" beside
// it. Only regular files of this user whose name has exactly that form and
// that no live save holds are removed; nothing else in the folder is touched.
void RemoveLeftoverTemporaries(const QByteArray& target);

// The same for the form "<name>.XXXXXX" that Qt's QSaveFile gives its
// temporary files where it can't write an unnamed one. Qt doesn't lock them:
// the caller must keep other writers of `target` out meanwhile.
void RemoveLeftoverQtTemporaries(const QByteArray& target);

}  // namespace plat::StoredFile
