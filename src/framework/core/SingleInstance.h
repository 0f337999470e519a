#pragma once

#include "platform/ScopedHook.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QLocalServer;

namespace fw {

// One copy of a program per user session.
//
// The first copy holds a lock on "<name>.lock" in the user's runtime folder
// ($XDG_RUNTIME_DIR, else Qt's runtime location) and listens on the local
// socket "<name>.socket" beside it. The system drops the lock when the
// process ends, however it ends, so a crashed copy never blocks the next
// launch. A later copy finds the lock taken, asks the first copy over the
// socket to come to the front, and ends without touching anything else.
// A first copy that is quitting answers so instead; the later copy then waits
// for its end (its lock let go) and becomes the one copy.
class SingleInstance {
public:
    enum class Role {
        First,  // this is the only copy: go on
        Other,  // another copy runs and was asked to come forward (or is still quitting): end
    };

    explicit SingleInstance(QString name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock, or hands over to the copy that holds it. A runtime
    // folder that can't be used counts as First: better two copies than none.
    Role Claim();

    // First copy: runs on the event loop each time a later copy launches.
    std::function<void()> Activated;
    // First copy: asked on the event loop each time a later copy launches;
    // true while this copy is quitting, so the later copy waits for its end
    // rather than hand over to it (Activated does not run then).
    std::function<bool()> Quitting;

    // Where the lock and the socket are (the runtime folder).
    static QString RuntimeFolder();
    QString LockPath() const;
    QString SocketPath() const;

    // How long a later copy keeps trying to reach a first copy that is still
    // starting (it takes the lock before it listens).
    static constexpr int kReachTimeoutMs = 5000;
    // How long a later copy waits for a quitting first copy to end.
    static constexpr int kQuitWaitMs = 10000;
    // While one lives, a later copy waits this long instead.
    class QuitWaitOverride : public plat::testing::ScopedHook<std::atomic<int>> {
    public:
        explicit QuitWaitOverride(int ms);
    };

private:
    enum class Answer { CameForward, Quitting, None };
    Role TakeLock(int fd);
    bool Listen();
    Answer TellFirstCopy() const;
    bool WaitForLock(int fd) const;

    QString mName;
    int mLockFd = -1;
    std::unique_ptr<QLocalServer> mServer;
};

}  // namespace fw
