#pragma once

// Helpers for tests that need a user without root's rights or the immutable
// attribute. Header only, so any test folder may include it.

#include "platform/FileSystem.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fstest {

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

inline QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Makes every folder from the test program's temporary base down to `path`
// searchable by others for the object's life, so an unprivileged child can
// reach `path`. Folders above the base are never changed: Usable() is false
// when one of them isn't searchable.
class SearchableForOthers {
public:
    explicit SearchableForOthers(const QString& path) {
        const QString base = QDir::cleanPath(testsupport::HomePath() + QStringLiteral("/.."));
        QString dir = QDir::cleanPath(path);
        bool belowBase = true;
        for (;;) {
            struct stat st {};
            if (::stat(native(dir).constData(), &st) != 0) { mUsable = false; break; }
            if (!(st.st_mode & S_IXOTH)) {
                if (!belowBase || ::chmod(native(dir).constData(), (st.st_mode & 07777) | S_IXOTH) != 0) {
                    mUsable = false;
                    break;
                }
                mChanged.emplace_back(dir, st.st_mode & 07777);
            }
            if (dir == base) belowBase = false;
            if (dir == QStringLiteral("/")) break;
            dir = QDir::cleanPath(dir + QStringLiteral("/.."));
        }
    }
    ~SearchableForOthers() {
        for (const auto& [dir, mode] : mChanged) ::chmod(native(dir).constData(), mode);
    }
    SearchableForOthers(const SearchableForOthers&) = delete;
    SearchableForOthers& operator=(const SearchableForOthers&) = delete;
    bool Usable() const { return mUsable; }

private:
    bool mUsable = true;
    std::vector<std::pair<QString, mode_t>> mChanged;
};

// Counts failed checks inside a child process and names them on stderr.
struct ChildChecks {
    int failures = 0;
    void operator()(bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "child check failed: %s\n", what);
            ++failures;
        }
    }
};

// Only root can switch to another user; tests that need one skip otherwise.
inline bool IsRoot() { return ::geteuid() == 0; }

inline const char* kNoNobodyMessage =
    "needs root that may switch to user 65534 (a container may not map that user)";

// Hands `path` to user and group 65534; false where that user doesn't exist for
// the kernel (an unmapped id in a user namespace) or we aren't root.
inline bool GiveToNobody(const QString& path) {
    return IsRoot() && ::chown(native(path).constData(), kNobody, kNoGroup) == 0;
}

enum class Drop { RealAndEffective, EffectiveOnly };
inline constexpr int kCouldNotDrop = -2;

// Runs `body` in a child process as user and group 65534 and returns its result
// (the number of failed checks), kCouldNotDrop when the child couldn't become
// that user (callers skip), or -1 when the child died. EffectiveOnly keeps root
// as the real user, to tell effective-id checks from real-id ones.
inline int RunAsNobody(const std::function<int()>& body, Drop drop = Drop::RealAndEffective) {
    constexpr int kDropFailedStatus = 200;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        bool dropped = ::setgroups(0, nullptr) == 0;
        if (drop == Drop::RealAndEffective) {
            dropped = dropped && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0;
        } else {
            dropped = dropped && ::setegid(kNoGroup) == 0 && ::seteuid(kNobody) == 0;
        }
        if (!dropped) ::_exit(kDropFailedStatus);
        const int failures = body();
        std::fflush(nullptr);
        ::_exit(failures > 100 ? 100 : failures);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == kDropFailedStatus ? kCouldNotDrop : WEXITSTATUS(status);
}

// Clears the immutable attribute of `path` when it goes, so a failing test
// never leaves an item the temporary folder's cleanup can't remove.
class ImmutableGuard {
public:
    explicit ImmutableGuard(QString path) : mPath(std::move(path)) {}
    ~ImmutableGuard() { plat::SetImmutable(mPath, false); }
    ImmutableGuard(const ImmutableGuard&) = delete;
    ImmutableGuard& operator=(const ImmutableGuard&) = delete;
    // Sets the attribute; false when this process or file system can't.
    bool Set() { return plat::SetImmutable(mPath, true) == 0; }

private:
    QString mPath;
};

inline const char* kNoImmutableMessage =
    "the immutable attribute can't be set here (not root, or the temporary folder's file system has no flags)";

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace fstest
