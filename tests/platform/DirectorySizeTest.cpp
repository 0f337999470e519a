/*
 * Tests for the plat::DirectorySize walker. Each test builds a tree in a scratch folder, then runs
 * the walker through Start and Wait and reads Result for the whole tree and FirstLevel for the
 * direct children. The checks cover plain, visible and shown counts of folders and files, physical
 * and apparent sizes, error codes for a bad top, links, unreadable folders, and cancelling,
 * including a cancel given before Start and the walker being destroyed mid-walk. An expected
 * physical size always comes from Blocks, so a test holds on any file system.
 */
#include "platform/DirectorySize.h"

#include "support/FileSystemTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using plat::DirectorySize;
using plat::DirectorySizeResult;

// Expected sizes come from the same stat rule the walker uses, never from
// constants: tmpfs, overlayfs and compressing file systems allocate differently.
std::int64_t Blocks(const QString& path) { return plat::PhysicalFileLength(path); }

// The ASSERT only returns from this helper, so a failed write is reported but the calling test
// goes on.
void MakeFile(const QString& path, int bytes = 100) {
    ASSERT_TRUE(fstest::WriteFile(path, QByteArray(bytes, 'x'))) << path.toStdString();
}

void MakeFolder(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString(); }

// Start, then Wait, then read: Result and FirstLevel are only meaningful after Wait. A failed
// Start is an EXPECT, not an ASSERT, so the result is still read and the later checks report the
// damage.
DirectorySizeResult Walk(const QString& folder, DirectorySize::Options options = {},
                         DirectorySizeResult* firstLevel = nullptr) {
    DirectorySize walker;
    EXPECT_TRUE(walker.Start(folder, options));
    walker.Wait();
    EXPECT_TRUE(walker.IsDone());
    EXPECT_TRUE(walker.FirstLevelDone());
    if (firstLevel) *firstLevel = walker.FirstLevel();
    return walker.Result();
}

// One file and 2 subfolders, each holding 3 folders and 4 files.
void MakeSampleTree(const QString& root, std::int64_t* size) {
    // Builds 8 folders (sub0, sub1 and three inner folders in each) and 9 files (the top file plus
    // 2 × 4). The apparent total is 100 + 2 × (5000 + 10000 + 15000 + 20000) = 100100 bytes.
    MakeFile(root + "/file");
    *size = Blocks(root + "/file");
    for (int i = 0; i < 2; ++i) {
        const QString sub = root + QStringLiteral("/sub%1").arg(i);
        for (int j = 0; j < 3; ++j) MakeFolder(sub + QStringLiteral("/inner%1").arg(j));
        for (int j = 0; j < 4; ++j) {
            const QString file = sub + QStringLiteral("/f%1").arg(j);
            MakeFile(file, 5000 * (j + 1));
            *size += Blocks(file);
        }
    }
}

TEST(DirectorySizeTest, CountsWholeTreeAndFirstLevel) {
    testsupport::ScratchFolder scratch;
    std::int64_t size = 0;
    MakeSampleTree(scratch.Path(), &size);

    DirectorySizeResult top;
    const DirectorySizeResult all = Walk(scratch.Path(), {}, &top);
    EXPECT_TRUE(all.completed);
    // The top folder itself is never counted, so 8 is only the folders below it.
    EXPECT_EQ(all.folderCount, 8);
    EXPECT_EQ(all.filesCount, 9);
    EXPECT_EQ(all.visibleFolderCount, 8);
    EXPECT_EQ(all.visibleFilesCount, 9);
    EXPECT_EQ(all.shownFolderCount, 8);
    EXPECT_EQ(all.shownFilesCount, 9);
    EXPECT_EQ(all.physicalSize, size);
    EXPECT_EQ(all.apparentSize, 100 + 2 * (5000 + 10000 + 15000 + 20000));
    EXPECT_EQ(all.unreadableFolders, 0);

    EXPECT_TRUE(top.completed);
    // The first level holds only direct children: sub0, sub1 and file.
    EXPECT_EQ(top.folderCount, 2);
    EXPECT_EQ(top.filesCount, 1);
    EXPECT_EQ(top.visibleFolderCount, 2);
    EXPECT_EQ(top.visibleFilesCount, 1);
    // A subfolder adds nothing to the first level's size, only to its folder count.
    EXPECT_EQ(top.physicalSize, Blocks(scratch.Path() + "/file"));
}

TEST(DirectorySizeTest, EmptyFolderAndSingleWorker) {
    testsupport::ScratchFolder scratch;
    const DirectorySizeResult empty = Walk(scratch.Path());
    EXPECT_TRUE(empty.completed);
    // An empty top gives all zeros, yet still counts as completed.
    EXPECT_EQ(empty.folderCount + empty.filesCount + empty.physicalSize, 0);

    std::int64_t size = 0;
    MakeSampleTree(scratch.Path(), &size);
    DirectorySize::Options one;
    // A single worker must reach the same totals as the default worker count.
    one.workers = 1;
    const DirectorySizeResult serial = Walk(scratch.Path(), one);
    EXPECT_EQ(serial.folderCount, 8);
    EXPECT_EQ(serial.filesCount, 9);
    EXPECT_EQ(serial.physicalSize, size);
}

TEST(DirectorySizeTest, InvisibleItemsByDotAndHiddenList) {
    testsupport::ScratchFolder scratch;
    const QString root = scratch.Path();
    MakeFolder(root + "/.dotted");
    MakeFile(root + "/.dotted/a");
    MakeFile(root + "/.dotted/b");
    MakeFolder(root + "/listed");
    MakeFile(root + "/listed/c");
    MakeFolder(root + "/listed/d");
    MakeFile(root + "/shown");
    MakeFile(root + "/hiddenfile");
    // The .hidden list names the root's children listed and hiddenfile, making them invisible.
    ASSERT_TRUE(fstest::WriteFile(root + "/.hidden", "listed\nhiddenfile\n"));

    DirectorySizeResult top;
    const DirectorySizeResult all = Walk(root, {}, &top);
    EXPECT_EQ(all.folderCount, 3);                   // .dotted, listed, listed/d
    EXPECT_EQ(all.filesCount, 6);                    // a, b, c, shown, hiddenfile, .hidden
    EXPECT_EQ(all.visibleFolderCount, 1);            // listed/d: visible in its own folder
    // a, b and c are visible by their own names inside invisible folders, but
    // not shown.
    EXPECT_EQ(all.visibleFilesCount, 4);             // shown, a, b, c
    // Nothing under an invisible folder is shown, even when it is visible by its own name; so
    // listed/d and a, b, c are not counted here.
    EXPECT_EQ(all.shownFolderCount, 0);
    EXPECT_EQ(all.shownFilesCount, 1);               // shown
    EXPECT_EQ(top.folderCount, 2);
    EXPECT_EQ(top.filesCount, 3);                    // shown, hiddenfile, .hidden
    EXPECT_EQ(top.visibleFolderCount, 0);
    // Only shown counts as visible at the top: .hidden and .dotted start with a dot, and listed
    // and hiddenfile are named in the list.
    EXPECT_EQ(top.visibleFilesCount, 1);

    // Inside an invisible folder taken as the top, its content shows.
    const DirectorySizeResult inside = Walk(root + "/listed");
    // Taken as the top, listed's own place in its parent's list no longer applies, so d and c both
    // count as shown.
    EXPECT_EQ(inside.shownFolderCount, 1);
    EXPECT_EQ(inside.shownFilesCount, 1);
}

TEST(DirectorySizeTest, SymbolicLinksAreFilesAndNeverFollowed) {
    testsupport::ScratchFolder scratch;
    const QString root = scratch.Path() + "/root";
    MakeFolder(root + "/sub");
    MakeFile(root + "/sub/data", 50000);
    // loop points back to root and escape points to the file system root; following either would
    // make the walk run forever or leave the tree.
    ASSERT_EQ(::symlink("..", QFile::encodeName(root + "/sub/loop").constData()), 0);  // a cycle
    ASSERT_EQ(::symlink("/", QFile::encodeName(root + "/escape").constData()), 0);     // out of the tree

    const DirectorySizeResult result = Walk(root);
    EXPECT_TRUE(result.completed);
    // Only sub counts as a folder; data and both links are the 3 files, and each link adds its own
    // Blocks to the size.
    EXPECT_EQ(result.folderCount, 1);
    EXPECT_EQ(result.filesCount, 3);
    EXPECT_EQ(result.physicalSize,
              Blocks(root + "/sub/data") + Blocks(root + "/sub/loop") + Blocks(root + "/escape"));

    // A link given as the folder itself leads to it; the links inside still
    // are files, so the cycle ends there.
    const DirectorySizeResult viaLink = Walk(root + "/sub/loop");
    EXPECT_TRUE(viaLink.completed);
    EXPECT_EQ(viaLink.folderCount, 1);
    EXPECT_EQ(viaLink.filesCount, 3);
}

TEST(DirectorySizeTest, HardLinksAddTheirSizeOnce) {
    testsupport::ScratchFolder scratch;
    const QString root = scratch.Path();
    MakeFolder(root + "/a");
    MakeFolder(root + "/b");
    MakeFile(root + "/a/big", 200000);
    // Three names share one inode, so each name is counted as a file but the size is added only
    // once.
    ASSERT_EQ(::link(QFile::encodeName(root + "/a/big").constData(), QFile::encodeName(root + "/b/again").constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(root + "/a/big").constData(), QFile::encodeName(root + "/third").constData()), 0);

    const DirectorySizeResult result = Walk(root);
    EXPECT_EQ(result.filesCount, 3);
    EXPECT_EQ(result.physicalSize, Blocks(root + "/a/big"));
    EXPECT_EQ(result.apparentSize, 200000);
}

TEST(DirectorySizeTest, MissingOrFileTopIsAnError) {
    testsupport::ScratchFolder scratch;
    // A top that can't be walked leaves completed false and puts the errno value in error.
    const DirectorySizeResult missing = Walk(scratch.FilePath("nothing"));
    EXPECT_FALSE(missing.completed);
    EXPECT_EQ(missing.error, ENOENT);
    MakeFile(scratch.FilePath("plain"));
    const DirectorySizeResult file = Walk(scratch.FilePath("plain"));
    EXPECT_FALSE(file.completed);
    EXPECT_EQ(file.error, ENOTDIR);
}

TEST(DirectorySizeTest, UnreadableSubfolderIsSkippedAndCounted) {
    // Only root can drop to the nobody user needed to make a folder unreadable.
    if (!fstest::IsRoot()) GTEST_SKIP() << fstest::kNoNobodyMessage;
    testsupport::ScratchFolder scratch;
    const QString root = scratch.Path() + "/tree";
    MakeFolder(root + "/open");
    MakeFile(root + "/open/x");
    MakeFolder(root + "/closed");
    MakeFile(root + "/closed/y");
    // Lets nobody reach root through the scratch folder's parents; without that, the whole tree
    // would be unreachable.
    fstest::SearchableForOthers reach(root);
    if (!reach.Usable()) GTEST_SKIP() << "the temporary folder can't be reached by other users";
    ::chmod(QFile::encodeName(root).constData(), 0755);
    ::chmod(QFile::encodeName(root + "/open").constData(), 0755);
    ::chmod(QFile::encodeName(root + "/closed").constData(), 0700);
    const QByteArray path = QFile::encodeName(root);

    // closed is mode 0700 and owned by root, so the nobody child can see it but not list it. The
    // child returns its failed checks as a count, and kCouldNotDrop means the drop itself failed.
    const int failures = fstest::RunAsNobody([&] {
        fstest::ChildChecks check;
        DirectorySize walker;
        walker.Start(QFile::decodeName(path));
        walker.Wait();
        const DirectorySizeResult r = walker.Result();
        check(r.completed, "completed");
        // closed still counts as a folder, but its file y does not.
        check(r.folderCount == 2, "both folders counted");
        check(r.filesCount == 1, "only the readable file counted");
        check(r.unreadableFolders == 1, "one folder skipped");
        return check.failures;
    });
    if (failures == fstest::kCouldNotDrop) GTEST_SKIP() << fstest::kNoNobodyMessage;
    EXPECT_EQ(failures, 0);
}

// Deep and wide enough that a walk can't finish before a cancel lands:
// 40 * 5 folders of 60 files each.
void MakeBigTree(const QString& root) {
    // 40 chains of d plus n0 to n4 give 40 × 6 = 240 folders, and 60 files at each of the 5 depths
    // give 40 × 5 × 60 = 12000 files.
    for (int i = 0; i < 40; ++i) {
        QString dir = root + QStringLiteral("/d%1").arg(i);
        for (int depth = 0; depth < 5; ++depth) {
            dir += QStringLiteral("/n%1").arg(depth);
            MakeFolder(dir);
            for (int f = 0; f < 60; ++f) MakeFile(dir + QStringLiteral("/f%1").arg(f), 10);
        }
    }
}

TEST(DirectorySizeTest, CancelStopsABigWalkEarly) {
    testsupport::ScratchFolder scratch;
    const QString root = scratch.Path();
    MakeBigTree(root);
    DirectorySize walker;
    ASSERT_TRUE(walker.Start(root));
    // Given right after Start; the tree is big enough that the walk is still running.
    walker.Cancel();
    EXPECT_TRUE(walker.Cancelled());
    walker.Wait();
    EXPECT_TRUE(walker.IsDone());
    const DirectorySizeResult r = walker.Result();
    EXPECT_FALSE(r.completed);
    EXPECT_LT(r.filesCount, 40 * 5 * 60);

    // The same object walks again afterwards, with the flag cleared.
    ASSERT_TRUE(walker.Start(root));
    EXPECT_FALSE(walker.Cancelled());
    walker.Wait();
    EXPECT_TRUE(walker.Result().completed);
    EXPECT_EQ(walker.Result().filesCount, 40 * 5 * 60);
    EXPECT_EQ(walker.Result().folderCount, 40 * 6);
}

// A cancel stops the walk below the folder, never the folder's own listing:
// its first-level counts are whole.
TEST(DirectorySizeTest, ACancelLeavesTheFirstLevelWhole) {
    testsupport::ScratchFolder scratch;
    const QString root = scratch.Path();
    MakeBigTree(root);
    // 2000 extra top-level files, so the top listing itself takes a while to run.
    for (int f = 0; f < 2000; ++f) MakeFile(root + QStringLiteral("/top%1").arg(f), 10);
    DirectorySize walker;
    ASSERT_TRUE(walker.Start(root));
    walker.Cancel();
    walker.Wait();
    EXPECT_TRUE(walker.FirstLevelDone());
    const DirectorySizeResult top = walker.FirstLevel();
    EXPECT_TRUE(top.completed);
    EXPECT_EQ(top.filesCount, 2000);
    EXPECT_EQ(top.folderCount, 40);
    EXPECT_FALSE(walker.Result().completed);
    EXPECT_LT(walker.Result().filesCount, 2000 + 40 * 5 * 60);
}

TEST(DirectorySizeTest, ACancelBeforeTheFirstWalkIsKeptUntilAWalkStarts) {
    testsupport::ScratchFolder scratch;
    MakeFile(scratch.FilePath(QStringLiteral("f")), 10);
    DirectorySize walker;
    // A cancel with no walk running stays set, IsDone holds and the result is not completed, until
    // the next Start clears it.
    EXPECT_FALSE(walker.Cancelled());
    walker.Cancel();
    EXPECT_TRUE(walker.Cancelled()) << "whoever waits to start it must see the cancel";
    EXPECT_TRUE(walker.IsDone());
    EXPECT_FALSE(walker.Result().completed);
    ASSERT_TRUE(walker.Start(scratch.Path()));
    EXPECT_FALSE(walker.Cancelled());
    walker.Wait();
    EXPECT_EQ(walker.Result().filesCount, 1);
}

TEST(DirectorySizeTest, StartIsRefusedWhileRunningAndPollingSeesTheEnd) {
    testsupport::ScratchFolder scratch;
    for (int i = 0; i < 30; ++i) {
        MakeFolder(scratch.FilePath(QStringLiteral("d%1").arg(i)));
        for (int f = 0; f < 30; ++f) MakeFile(scratch.FilePath(QStringLiteral("d%1/f%2").arg(i).arg(f)), 10);
    }
    DirectorySize walker;
    EXPECT_TRUE(walker.IsDone());
    ASSERT_TRUE(walker.Start(scratch.Path()));
    // The walk may already have ended; a second Start is only checked for refusal while it is
    // still running.
    if (!walker.IsDone()) {
        EXPECT_FALSE(walker.Start(scratch.Path()));
    }
    // Polls IsDone instead of calling Wait, for at most 60 s; 30 × 30 gives 900 files.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!walker.IsDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(walker.IsDone());
    EXPECT_EQ(walker.Result().filesCount, 900);
}

// 0 when stat fails, which is older than any dayAgo it is compared with.
std::time_t AccessTime(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_atime : 0;
}

TEST(DirectorySizeTest, DestroyingARunningWalkCancelsIt) {
    testsupport::ScratchFolder scratch;
    MakeBigTree(scratch.Path());
    // The folders a walk lists show in their access times once these are two
    // days old: a listing then moves them on, also under relatime.
    QStringList folders{scratch.Path()};
    for (QDirIterator it(scratch.Path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        folders << it.next();
    }
    // Sets the access time to two days ago and leaves the modification time as it is (UTIME_OMIT).
    const std::time_t dayAgo = std::time(nullptr) - 86400;
    const struct timespec twoDaysAgo[2] = {{dayAgo - 86400, 0}, {0, UTIME_OMIT}};
    for (const QString& folder : folders) {
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), twoDaysAgo, 0), 0);
    }
    // Counts the folders listed since the reset, that is, whose access time now is newer than a
    // day ago.
    const auto listed = [&] {
        return std::count_if(folders.begin(), folders.end(), [&](const QString& f) { return AccessTime(f) > dayAgo; });
    };

    auto walker = std::make_unique<DirectorySize>();
    // One worker slows the walk, so destruction is sure to come mid-walk.
    ASSERT_TRUE(walker->Start(scratch.Path(), {.workers = 1}));  // one worker: the walk takes longest
    // Destroying the walker must stop the walk; reached is read at once, to capture how far it
    // got.
    walker.reset();
    const auto reached = listed();
    // A full walk lists every folder; if none shows a new access time, the file system doesn't
    // keep them.
    Walk(scratch.Path());
    if (listed() == 0) GTEST_SKIP() << "this file system keeps no access times";
    EXPECT_EQ(listed(), folders.size());
    // folders holds the top plus 240 folders, 241 in all, so the stopped walk must have listed at
    // most 120 of them.
    EXPECT_LT(reached * 2, folders.size()) << "the walk went on after its walker had gone";
}

}  // namespace
