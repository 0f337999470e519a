#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

namespace plat {

// What one walk of a folder found. The folder itself is never counted.
//
// Counting rules:
// - A symbolic link is never followed: it counts as a file, with the link's
//   own allocation. Directories count as folders, every other kind as a file.
// - Visible means what the item model means: the name does not begin with "."
//   and is not listed in its folder's ".hidden" file.
// - Sizes are of files only; a folder's own blocks are not added. An object
//   with several hard links inside the tree adds its size once; each name still
//   counts as a file.
// - Mount points below the folder are entered like any other folder.
struct DirectorySizeResult {
    std::int64_t folderCount = 0;
    std::int64_t filesCount = 0;
    // Visible by their own names, wherever they are.
    std::int64_t visibleFolderCount = 0;
    std::int64_t visibleFilesCount = 0;
    // Visible, and inside no invisible folder below the top: what is left to
    // see when invisible folders are not opened. The top folder itself may be
    // invisible; its content still counts.
    std::int64_t shownFolderCount = 0;
    std::int64_t shownFilesCount = 0;
    std::int64_t apparentSize = 0;   // st_size
    std::int64_t physicalSize = 0;   // st_blocks * 512
    // Folders below the top that could not be listed (no permission, gone
    // meanwhile, path too long): skipped, their content left out.
    std::int64_t unreadableFolders = 0;
    // The walk covered everything it was asked to: not cancelled and the top
    // folder could be listed.
    bool completed = false;
    int error = 0;  // errno of the top folder when it could not be listed
};

// A folder-size walk on worker threads of its own, so the thread that asked
// stays free: it starts the walk, keeps doing its own work (a cooperative
// thread yields, the event loop processes events), polls IsDone and then reads
// Result. Subfolders are listed in parallel by a bounded number of workers.
//
// The folder's own entries are listed first, and their counts can be read
// (FirstLevel) as soon as they are whole, while the tree below is still
// walked.
//
// Cancel may be called from any thread at any time; the workers check the flag
// for every entry below the folder, so they stop within one entry's stat. The
// folder's own listing runs to its end, so its first-level counts are whole
// whenever it could be listed. A cancel made before the first Start is kept:
// Cancelled answers true until a walk starts. The destructor stops a walk
// still running, its first level included, and joins it.
class DirectorySize {
public:
    struct Options {
        // 0: as many as the machine has cores, at most 8.
        int workers = 0;
    };

    DirectorySize();
    ~DirectorySize();
    DirectorySize(const DirectorySize&) = delete;
    DirectorySize& operator=(const DirectorySize&) = delete;

    // Starts a walk of `folder` (which may be a symbolic link to a folder:
    // only links below it are never followed). False, starting nothing,
    // while an earlier walk is still running. A new walk clears the cancel flag and the earlier result.
    bool Start(const QString& folder, const Options& options);
    bool Start(const QString& folder) { return Start(folder, Options()); }

    // True once the walk has ended (finished, failed or cancelled), and before
    // the first Start.
    bool IsDone() const;
    // Blocks the calling OS thread until the walk has ended. For programs
    // without an event loop to keep alive (tools, benchmarks, tests).
    void Wait();

    void Cancel();
    bool Cancelled() const;

    // The last walk's result; meaningful once IsDone.
    DirectorySizeResult Result() const;

    // True once the folder's own entries have been listed (or the walk has
    // ended without them), and before the first Start.
    bool FirstLevelDone() const;
    // What the folder holds directly, counted as Result counts the tree;
    // `completed` when it could be listed whole. Meaningful once
    // FirstLevelDone.
    DirectorySizeResult FirstLevel() const;

private:
    struct Walk;
    void Join();

    std::shared_ptr<Walk> mWalk;
};

// The allocated size of one item (st_blocks * 512), a symbolic link itself
// rather than its target; -1 when it can't be examined.
std::int64_t PhysicalFileLength(const QString& path);

}  // namespace plat
