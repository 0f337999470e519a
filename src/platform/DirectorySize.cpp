#include "platform/DirectorySize.h"

#include "platform/HiddenList.h"

#include <QByteArray>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

namespace {

// The record getdents64 fills in; glibc declares no type for it.
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

struct Entry {
    std::string name;
    unsigned char type;
};

constexpr unsigned kStatxMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_INO | STATX_NLINK;

class Fd {
public:
    explicit Fd(int fd) : mFd(fd) {}
    ~Fd() {
        if (mFd >= 0) ::close(mFd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return mFd; }

private:
    int mFd;
};

// The names the folder's list hides, read as hiding and showing read them.
std::unordered_set<std::string> ReadHiddenList(int dirFd) {
    std::unordered_set<std::string> names;
    for (const QByteArray& line : HiddenList::ReadLinesAt(dirFd)) names.emplace(line.constData(), size_t(line.size()));
    return names;
}

struct LinkKey {
    std::uint32_t devMajor;
    std::uint32_t devMinor;
    std::uint64_t inode;
    bool operator==(const LinkKey&) const = default;
};

struct LinkKeyHash {
    std::size_t operator()(const LinkKey& k) const noexcept {
        return std::hash<std::uint64_t>()(k.inode ^ (std::uint64_t(k.devMajor) << 44) ^ (std::uint64_t(k.devMinor) << 32));
    }
};

}  // namespace

// A folder still to be listed.
struct Folder {
    std::string path;
    // It is invisible, or an invisible folder below the top holds it: nothing
    // in it is shown.
    bool inInvisible = false;
};

struct DirectorySize::Walk {
    std::atomic<bool> cancel{false};
    // The walker is going away: everything stops, the first level too.
    std::atomic<bool> stop{false};
    std::atomic<bool> done{true};
    std::atomic<bool> firstLevelDone{true};

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Folder> pending;  // a stack: depth first keeps it short
    bool topPending = true;
    int busy = 0;
    int liveWorkers = 0;
    bool abandoned = false;
    DirectorySizeResult result;
    DirectorySizeResult firstLevel;
    std::vector<std::thread> threads;

    std::mutex linksMutex;
    std::unordered_set<LinkKey, LinkKeyHash> linkedObjects;

    void Work();
    // Lists one folder into `local`; its subfolders to enter go to `found`.
    // False when the walk was stopped meanwhile.
    bool List(const Folder& folder, bool isTop, DirectorySizeResult& local, std::vector<Folder>& found,
              std::vector<char>& buffer);
    bool FirstSighting(const struct statx& sx);
    // A cancel leaves the top folder's own listing whole.
    bool Stopped(bool isTop) const {
        return stop.load(std::memory_order_relaxed) || (!isTop && cancel.load(std::memory_order_relaxed));
    }
};

bool DirectorySize::Walk::FirstSighting(const struct statx& sx) {
    if (sx.stx_nlink <= 1) return true;
    const std::lock_guard lock(linksMutex);
    return linkedObjects.insert(LinkKey{sx.stx_dev_major, sx.stx_dev_minor, sx.stx_ino}).second;
}

bool DirectorySize::Walk::List(const Folder& folder, bool isTop, DirectorySizeResult& local,
                               std::vector<Folder>& found, std::vector<char>& buffer) {
    const std::string& path = folder.path;
    // The folder asked for may be reached through a link; nothing below it is.
    const Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isTop ? 0 : O_NOFOLLOW)));
    if (dir.get() < 0) {
        if (isTop)
            local.error = errno;
        else
            ++local.unreadableFolders;
        return true;
    }

    // The whole listing first: the ".hidden" list may come last in it.
    std::vector<Entry> entries;
    bool hasHiddenList = false;
    for (;;) {
        if (Stopped(isTop)) return false;
        const long n = ::syscall(SYS_getdents64, dir.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if (isTop)
                local.error = errno;
            else
                ++local.unreadableFolders;
            return true;
        }
        if (n == 0) break;
        for (long offset = 0; offset < n;) {
            const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer.data() + offset);
            offset += d->d_reclen;
            const std::string_view name(d->d_name);
            if (name == "." || name == "..") continue;
            if (name == HiddenList::kFileName) hasHiddenList = true;
            entries.push_back(Entry{std::string(name), d->d_type});
        }
    }
    const std::unordered_set<std::string> hidden = hasHiddenList ? ReadHiddenList(dir.get()) : std::unordered_set<std::string>();

    for (const Entry& entry : entries) {
        if (Stopped(isTop)) return false;
        const bool visible = entry.name[0] != '.' && !hidden.contains(entry.name);
        const bool shown = visible && !folder.inInvisible;
        bool isFolder = entry.type == DT_DIR;
        struct statx sx {};
        bool haveStat = false;
        if (!isFolder) {
            // The folder's own blocks are not counted, so a folder needs no stat.
            if (::statx(dir.get(), entry.name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kStatxMask, &sx) != 0)
                continue;  // gone since the listing
            haveStat = true;
            isFolder = S_ISDIR(sx.stx_mode);
        }
        if (isFolder) {
            ++local.folderCount;
            if (visible) ++local.visibleFolderCount;
            if (shown) ++local.shownFolderCount;
            found.push_back(Folder{path == "/" ? "/" + entry.name : path + "/" + entry.name, !shown});
            continue;
        }
        ++local.filesCount;
        if (visible) ++local.visibleFilesCount;
        if (shown) ++local.shownFilesCount;
        if (haveStat && FirstSighting(sx)) {
            local.apparentSize += static_cast<std::int64_t>(sx.stx_size);
            local.physicalSize += static_cast<std::int64_t>(sx.stx_blocks) * 512;
        }
    }
    return true;
}

void DirectorySize::Walk::Work() {
    DirectorySizeResult local;
    std::vector<Folder> found;
    std::vector<char> buffer(64 * 1024);
    bool stoppedEarly = false;
    for (;;) {
        Folder folder;
        bool isTop = false;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return cancel.load() || stop.load() || !pending.empty() || busy == 0; });
            // A cancel made before the top was taken still lets it be listed.
            if (stop.load() || (cancel.load() && !topPending)) {
                stoppedEarly = true;
                break;
            }
            if (pending.empty()) break;  // nothing left and nobody listing: the walk is over
            folder = std::move(pending.back());
            pending.pop_back();
            isTop = topPending;
            topPending = false;
            ++busy;
        }
        found.clear();
        const bool finished = List(folder, isTop, local, found, buffer);
        {
            const std::lock_guard lock(mutex);
            --busy;
            for (Folder& dir : found) pending.push_back(std::move(dir));
            if (!finished) stoppedEarly = true;
            if (isTop) {
                // The top is this worker's first folder: all it has counted so far.
                firstLevel = local;
                firstLevel.completed = finished && local.error == 0;
                firstLevelDone.store(true, std::memory_order_release);
            }
        }
        wake.notify_all();
        if (!finished) break;
    }

    const std::lock_guard lock(mutex);
    result.folderCount += local.folderCount;
    result.filesCount += local.filesCount;
    result.visibleFolderCount += local.visibleFolderCount;
    result.visibleFilesCount += local.visibleFilesCount;
    result.shownFolderCount += local.shownFolderCount;
    result.shownFilesCount += local.shownFilesCount;
    result.apparentSize += local.apparentSize;
    result.physicalSize += local.physicalSize;
    result.unreadableFolders += local.unreadableFolders;
    if (local.error != 0) result.error = local.error;
    if (stoppedEarly) abandoned = true;
    if (--liveWorkers == 0) {
        result.completed = !abandoned && result.error == 0;
        firstLevelDone.store(true, std::memory_order_release);
        done.store(true, std::memory_order_release);
        wake.notify_all();
    }
}

// An idle walk from the start, so a cancel made before the first Start is
// kept (Cancelled answers true) until a walk starts.
DirectorySize::DirectorySize() : mWalk(std::make_shared<Walk>()) {}

DirectorySize::~DirectorySize() {
    if (mWalk) mWalk->stop.store(true);
    Cancel();
    Join();
}

void DirectorySize::Join() {
    if (!mWalk) return;
    for (std::thread& t : mWalk->threads)
        if (t.joinable()) t.join();
}

bool DirectorySize::Start(const QString& folder, const Options& options) {
    if (!IsDone()) return false;
    Join();
    auto walk = std::make_shared<Walk>();
    const QByteArray encoded = folder.toLocal8Bit();
    walk->pending.push_back(Folder{std::string(encoded.constData(), static_cast<std::size_t>(encoded.size())), false});
    int workers = options.workers;
    if (workers <= 0) workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 8);
    walk->liveWorkers = workers;
    walk->firstLevelDone.store(false);
    walk->done.store(false);
    mWalk = walk;
    const std::lock_guard lock(walk->mutex);  // workers wait until every thread is made
    for (int i = 0; i < workers; ++i) walk->threads.emplace_back([walk] { walk->Work(); });
    return true;
}

bool DirectorySize::IsDone() const { return !mWalk || mWalk->done.load(std::memory_order_acquire); }

void DirectorySize::Wait() {
    if (!mWalk) return;
    std::unique_lock lock(mWalk->mutex);
    mWalk->wake.wait(lock, [&] { return mWalk->liveWorkers == 0; });
}

void DirectorySize::Cancel() {
    if (!mWalk) return;
    mWalk->cancel.store(true);
    {
        const std::lock_guard lock(mWalk->mutex);
    }
    mWalk->wake.notify_all();
}

bool DirectorySize::Cancelled() const { return mWalk && mWalk->cancel.load(); }

bool DirectorySize::FirstLevelDone() const {
    return !mWalk || mWalk->firstLevelDone.load(std::memory_order_acquire);
}

DirectorySizeResult DirectorySize::FirstLevel() const {
    if (!mWalk) return {};
    const std::lock_guard lock(mWalk->mutex);
    return mWalk->firstLevel;
}

DirectorySizeResult DirectorySize::Result() const {
    if (!mWalk) return {};
    const std::lock_guard lock(mWalk->mutex);
    return mWalk->result;
}

std::int64_t PhysicalFileLength(const QString& path) {
    struct stat st {};
    if (::lstat(path.toLocal8Bit().constData(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

}  // namespace plat
