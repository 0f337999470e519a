#include "platform/StoredFile.h"

#include <QByteArrayView>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

}  // namespace

int CheckRegular(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) return errno;
    return S_ISREG(st.st_mode) ? 0 : refusal(st.st_mode);
}

int OpenRegular(const QByteArray& path, int& error, struct stat* info) {
    error = CheckRegular(path);
    if (error != 0) return -1;
    // Should a FIFO take the file's place after the check, the open still
    // returns at once, and the check of what was opened refuses it.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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

int CreateTemporaryBeside(const QByteArray& target, mode_t mode, QByteArray& temporaryPath) {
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
    errno = EEXIST;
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

}  // namespace plat::StoredFile
