#include "platform/StoredFile.h"

#include "platform/OneLook.h"

#include <QByteArrayView>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace plat::StoredFile {

namespace {

constexpr qsizetype kRandomLength = 6;
constexpr int kAttempts = 100;
constexpr char kRandomCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

int refusal(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

struct Place {
    QByteArray folder;  // ends in "/"
    QByteArray name;
};

Place placeOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return {QByteArray("./"), path};
    return {path.left(slash + 1), path.mid(slash + 1)};
}

bool isRandomPart(QByteArrayView part) {
    if (part.size() != kRandomLength) return false;
    for (const char c : part) {
        const bool alphanumeric = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alphanumeric) return false;
    }
    return true;
}

// Removes `name` when it is a regular file of ours that no live save holds.
// It is looked at before it is opened, so nothing but such a file is opened.
void removeIfLeftover(int folderFd, const char* name) {
    struct stat seen {};
    if (::fstatat(folderFd, name, &seen, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid()) return;
    const int fd = ::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::unlinkat(folderFd, name, 0);
    }
    ::close(fd);
}

// Removes the leftovers named `lead` + six letters or digits in `folder`.
void removeLeftovers(const QByteArray& folder, const QByteArray& lead) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    // Names first, removals after: a folder that changes while it is read may
    // list a name twice or not at all.
    std::vector<QByteArray> found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name.startsWith(lead) && isRandomPart(name.sliced(lead.size()))) found.push_back(name.toByteArray());
    }
    for (const QByteArray& name : found) removeIfLeftover(::dirfd(dir), name.constData());
    ::closedir(dir);
}

// Whether this run has searched beside `target` already; marks it searched.
bool searchedInThisRun(const QByteArray& target) {
    static std::mutex mutex;
    static QSet<QByteArray> searched;
    const std::lock_guard<std::mutex> lock(mutex);
    if (searched.contains(target)) return true;
    searched.insert(target);
    return false;
}

int statusError(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return ELOOP;
    return S_ISREG(st.st_mode) ? 0 : refusal(st.st_mode);
}

// The rest of an open whose name was checked: should a FIFO have taken the
// file's place after the check, the open still returned at once, and the
// check of what was opened refuses it.
int checkOpened(int fd, int& error, struct stat* info) {
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = refusal(st.st_mode);
    }
    if (error != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (info) *info = st;
    return fd;
}

int writeAll(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += n;
    }
    return 0;
}

}  // namespace

int CheckRegular(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) return errno;
    return S_ISREG(st.st_mode) ? 0 : refusal(st.st_mode);
}

int OpenRegular(const QByteArray& path, int& error, struct stat* info) {
    error = CheckRegular(path);
    if (error != 0) return -1;
    return checkOpened(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY), error, info);
}

int CheckReplaceable(const QByteArray& path, struct stat* info) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return errno;
    if (info) *info = st;
    return statusError(st);
}

int OpenRegularAt(int folderFd, const char* name, int& error, struct stat* info) {
    struct stat st {};
    error = ::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? statusError(st) : errno;
    if (error != 0) return -1;
    const int fd = ::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    return checkOpened(fd, error, info);
}

int CreateTemporaryBeside(const QByteArray& target, mode_t mode, QByteArray& temporaryPath, int& error) {
    error = 0;
    const Place place = placeOf(target);
    const QByteArray lead = place.folder + '.' + place.name + '.';
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporaryPath = lead;
        for (qsizetype i = 0; i < kRandomLength; ++i) {
            temporaryPath += kRandomCharacters[QRandomGenerator::global()->bounded(int(sizeof kRandomCharacters - 1))];
        }
        const int fd = ::open(temporaryPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = errno;
            return -1;
        }
        // Waits only while another save's clean-up has this very file in hand.
        // Where the file system has no locks, no clean-up removes anything.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        // That clean-up took it for a leftover in the moment before the lock.
        ::close(fd);
    }
    error = EEXIST;
    return -1;
}

void RemoveLeftoverTemporaries(const QByteArray& target) {
    const Place place = placeOf(target);
    removeLeftovers(place.folder, '.' + place.name + '.');
}

void RemoveLeftoverQtTemporaries(const QByteArray& target) {
    const Place place = placeOf(target);
    removeLeftovers(place.folder, place.name + '.');
}

Replacement::Replacement(const QByteArray& target, Modes modes, Leftovers leftovers)
    : mTarget(target), mModes(modes) {
    mError = CheckReplaceable(target, &mOld);
    mExisted = mError == 0;
    if (mError == ENOENT) mError = 0;
    if (mError != 0) return;
    if (leftovers == Leftovers::EverySave || !searchedInThisRun(target)) RemoveLeftoverTemporaries(target);
    // Private while it is written; a new file without bits of its own is
    // created as any of the user's, so the umask has its say.
    const bool umaskDecides = !mExisted && !mModes.newFile && !mModes.always;
    mFd = CreateTemporaryBeside(target, umaskDecides ? 0666 : 0600, mTemporary, mError);
}

Replacement::~Replacement() {
    if (mFd < 0) return;
    // Removed before it is closed: until then its lock tells other saves it is no leftover.
    ::unlink(mTemporary.constData());
    ::close(mFd);
}

int Replacement::Write(QByteArrayView bytes) {
    if (mError == 0) mError = writeAll(mFd, bytes);
    return mError;
}

int Replacement::Commit() {
    if (mError != 0) return mError;
    if (mExisted && (mOld.st_uid != ::geteuid() || mOld.st_gid != ::getegid())) {
        // Only root may give the file back to its owner; anyone else keeps it
        // as theirs, as any rewrite would. It comes before the mode, since it
        // may clear set-id bits.
        [[maybe_unused]] const int ignored = ::fchown(mFd, mOld.st_uid, mOld.st_gid);
    }
    const std::optional<mode_t> mode = mModes.always ? mModes.always
                                       : mExisted    ? std::optional<mode_t>(mOld.st_mode & 07777)
                                                     : mModes.newFile;
    if (mode && ::fchmod(mFd, *mode) != 0) return mError = errno;
    if (::fsync(mFd) != 0) return mError = errno;
    if (::rename(mTemporary.constData(), mTarget.constData()) != 0) return mError = errno;
    // Its bytes are on disk already, so the close can't lose any.
    ::close(mFd);
    mFd = -1;
    // Makes the rename itself durable. The data already is, and the old file
    // is gone: a failure here loses nothing and is no failure of the save.
    const Place place = placeOf(mTarget);
    const int folderFd = ::open(place.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return 0;
}

int Replace(const QByteArray& target, QByteArrayView bytes, Modes modes, Leftovers leftovers) {
    int error = 0;
    {
        Replacement replacement(target, modes, leftovers);
        error = replacement.Write(bytes);
        if (error == 0) error = replacement.Commit();
    }
    // Whatever came of it, the folder changed (a temporary file came and went).
    OneLook::Forget();
    return error;
}

}  // namespace plat::StoredFile
