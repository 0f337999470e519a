#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

// The files this program reads whole and replaces whole: the catalog, the
// settings, the ".hidden" lists and the desktop's recent-files list.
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
//
// Every file this program replaces goes through one Replacement, so all of
// them get the same care: a symbolic link at the name is refused, never
// followed (a save would otherwise write wherever the link points, and a later
// change of the link would go unnoticed); the file keeps its owner (as far as
// the user may give it away) and its permission bits; its bytes are flushed
// to disk before the rename and the rename itself is flushed with the folder.
namespace plat::StoredFile {

// 0 when `path` (links followed) is a regular file; otherwise ENOENT when
// there is nothing, EISDIR for a folder, EINVAL for anything else that is no
// regular file (a FIFO, a device, a socket), or the error of stat.
int CheckRegular(const QByteArray& path);

// Opens `path` read-only when it is a regular file, never waiting on it and
// never opening anything else. Returns the descriptor, or -1 with `error` set
// as CheckRegular sets it. `info`, when given, receives the file's status.
int OpenRegular(const QByteArray& path, int& error, struct stat* info = nullptr);

// What stands at `path` itself, a link not followed: 0 for a regular file,
// ELOOP for a symbolic link, otherwise as CheckRegular. `info`, when given,
// receives its status.
int CheckReplaceable(const QByteArray& path, struct stat* info = nullptr);

// OpenRegular for the entry `name` of the folder open at `folderFd` (which
// may be an O_PATH descriptor), refusing a symbolic link there with ELOOP.
int OpenRegularAt(int folderFd, const char* name, int& error, struct stat* info = nullptr);

// The permission bits a replaced file gets.
struct Modes {
    // A new file's bits; unset: 0666 less the umask, as any new file of the user's.
    std::optional<mode_t> newFile;
    // The bits whether the file is new or not; unset: a file keeps its own.
    std::optional<mode_t> always;
};

// When a save looks for what killed saves of its target left. A file saved
// at every user action in folders that may be huge is searched once a run;
// leftovers of a later kill are gone with the next run.
enum class Leftovers { EverySave, FirstSaveInRun };

// One replacement of the file `target`: made, written through Descriptor(),
// then committed. Until the commit the old file stays as it was; one that is
// dropped uncommitted (an error, an exception) leaves nothing behind.
class Replacement {
public:
    // Refuses what is no regular file at `target` (ELOOP, EISDIR, EINVAL),
    // removes leftovers as told and creates the temporary file. Error() tells
    // whether that went well.
    explicit Replacement(const QByteArray& target, Modes modes = {}, Leftovers leftovers = Leftovers::EverySave);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    int Error() const { return mError; }
    int Descriptor() const { return mFd; }
    // Where the bytes go until the commit; only for a writer that wants a name.
    const QByteArray& TemporaryPath() const { return mTemporary; }

    // Writes all of `bytes` at the current offset. 0 or the errno value.
    int Write(QByteArrayView bytes);
    // Owner and mode, flush, rename over the target, flush of the folder.
    // 0 or the errno value of the step that failed; the old file is then whole.
    int Commit();

private:
    QByteArray mTarget;
    QByteArray mTemporary;
    Modes mModes;
    bool mExisted = false;
    struct stat mOld {};
    int mFd = -1;
    int mError = 0;
};

// A whole replacement of `target` by `bytes`. 0 or an errno value.
int Replace(const QByteArray& target, QByteArrayView bytes, Modes modes = {},
            Leftovers leftovers = Leftovers::EverySave);

// Creates a temporary file ".<name>.XXXXXX" beside `target` (mode `mode`,
// less the umask), locked for as long as the descriptor stays open. Returns
// the descriptor, or -1 with `error` set to the errno value.
int CreateTemporaryBeside(const QByteArray& target, mode_t mode, QByteArray& temporaryPath, int& error);

// Removes what killed saves of `target` left: files ".<name>.XXXXXX" beside
// it. Only regular files of this user whose name has exactly that form and
// that no live save holds are removed; nothing else in the folder is touched.
void RemoveLeftoverTemporaries(const QByteArray& target);

// The same for the form "<name>.XXXXXX" that Qt's QSaveFile gives its
// temporary files where it can't write an unnamed one. Qt doesn't lock them:
// the caller must keep other writers of `target` out meanwhile.
void RemoveLeftoverQtTemporaries(const QByteArray& target);

}  // namespace plat::StoredFile
