/*
 * Drives FolderWatcher with real changes in a scratch folder and counts its DirectoryChanged
 * signals, while the tests turn the event loop by hand. SetUp makes "item" with inside.txt afresh;
 * each test subscribes to one of them, changes something on disk, then asks SawEvent or StaysQuiet
 * whether a signal came. The cases cover which changes raise a signal, how a burst is merged,
 * following the item through renames and replacement, siblings against the parent's .hidden, and
 * unsubscribing or resubscribing.
 */
#include "platform/FolderWatcher.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using plat::FolderWatcher;

namespace {

// An upper bound only: a wait returns as soon as the signal comes, so a slow machine pays the full
// minute only when a test fails.
constexpr int kEventWaitMs = 60000;
// How long silence must last to count as "no event".
constexpr int kQuietMs = 300;

// An ASSERT failure here ends only this helper; the calling test goes on and records the failure.
void writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile file(path);
    ASSERT_TRUE(file.open(mode)) << path.toStdString();
    file.write(bytes);
}

class FolderWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts signals, not merged events: each emission adds one whatever its second argument
        // says.
        QObject::connect(&mWatcher, &FolderWatcher::DirectoryChanged, [this](int, int) { ++mEvents; });
        ASSERT_TRUE(QDir(mScratch.Path()).mkdir(QStringLiteral("item")));
        writeFile(Path(QStringLiteral("item/inside.txt")), "one");
    }

    QString Path(const QString& relative) const { return mScratch.FilePath(relative); }

    // Runs the event loop until `done` holds or `ms` have passed.
    static bool RunUntil(const std::function<bool()>& done, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > ms) return false;
            // processEvents delivers the watcher's queued work and signals; the 5 ms sleep keeps
            // the loop from spinning.
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return true;
    }
    // Waits for at least one signal, then for the burst to end, and resets the count.
    bool SawEvent() {
        const bool seen = RunUntil([this] { return mEvents > 0; }, kEventWaitMs);
        // The condition never holds, so this only runs the loop for 100 ms; late signals of the
        // same burst are absorbed here instead of counting toward the next change.
        RunUntil([] { return false; }, 100);
        mEvents = 0;
        return seen;
    }
    bool StaysQuiet() {
        mEvents = 0;
        RunUntil([] { return false; }, kQuietMs);
        return mEvents == 0;
    }

    testsupport::ScratchFolder mScratch;
    // Declared after mScratch, so the watcher is destroyed before the scratch folder goes away.
    FolderWatcher mWatcher;
    int mEvents = 0;
};

TEST_F(FolderWatcherTest, ChangesOfAWatchedFolderRaiseAnEvent) {
    const QString item = Path(QStringLiteral("item"));
    ASSERT_TRUE(mWatcher.Subscribe(item));
    EXPECT_EQ(mWatcher.Directory(), item);
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"file created", [&] { writeFile(item + "/new.txt", "x"); }},
        {"file written", [&] { writeFile(item + "/inside.txt", "more", QIODevice::Append); }},
        {"file renamed", [&] { QDir(item).rename("new.txt", "renamed.txt"); }},
        {"file deleted", [&] { QFile::remove(item + "/renamed.txt"); }},
        {"folder made", [&] { QDir(item).mkdir("sub"); }},
        {"permissions changed", [&] { QFile::setPermissions(item + "/inside.txt", QFile::ReadOwner); }},
        {"item's own permissions changed",
         [&] { QFile::setPermissions(item, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }},
    };
    // Cases share one subscription and build on each other: "file renamed" needs the new.txt that
    // "file created" made.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_TRUE(SawEvent());
    }
}

TEST_F(FolderWatcherTest, WatchedFileRaisesEventWhenWritten) {
    const QString file = Path(QStringLiteral("item/inside.txt"));
    ASSERT_TRUE(mWatcher.Subscribe(file));
    writeFile(file, "changed");
    EXPECT_TRUE(SawEvent());
}

TEST_F(FolderWatcherTest, BurstIsMergedIntoFewSignals) {
    ASSERT_TRUE(mWatcher.Subscribe(Path(QStringLiteral("item"))));
    int eventsMerged = 0;
    // The second argument is how many raw events one signal merged.
    QObject::connect(&mWatcher, &FolderWatcher::DirectoryChanged, [&](int, int count) { eventsMerged += count; });
    for (int i = 0; i < 50; ++i) writeFile(Path(QStringLiteral("item/f%1").arg(i)), "x");
    // Each of the 50 files gives a create and a close-write, so 100 merged events mean the whole
    // burst was reported.
    ASSERT_TRUE(RunUntil([&] { return eventsMerged >= 100; }, kEventWaitMs));  // create + close-write each
    EXPECT_LT(mEvents, 10);
}

TEST_F(FolderWatcherTest, FollowsItemAcrossDotRenames) {
    const QString plain = Path(QStringLiteral("item"));
    const QString dotted = Path(QStringLiteral(".item"));
    ASSERT_TRUE(mWatcher.Subscribe(plain));

    // Renaming the watched folder to a dotted name must still raise a signal, and Directory() must
    // report the new path.
    ASSERT_TRUE(QDir(mScratch.Path()).rename(QStringLiteral("item"), QStringLiteral(".item")));
    EXPECT_TRUE(SawEvent());
    EXPECT_EQ(mWatcher.Directory(), dotted);
    writeFile(dotted + QStringLiteral("/after-hide.txt"), "x");
    EXPECT_TRUE(SawEvent()) << "still watched under the new name";

    ASSERT_TRUE(QDir(mScratch.Path()).rename(QStringLiteral(".item"), QStringLiteral("item")));
    EXPECT_TRUE(SawEvent());
    EXPECT_EQ(mWatcher.Directory(), plain);
    writeFile(plain + QStringLiteral("/after-show.txt"), "x");
    EXPECT_TRUE(SawEvent());
}

TEST_F(FolderWatcherTest, FollowsItemRenamedToAnyNameInItsFolder) {
    ASSERT_TRUE(mWatcher.Subscribe(Path(QStringLiteral("item"))));
    ASSERT_TRUE(QDir(mScratch.Path()).rename(QStringLiteral("item"), QStringLiteral("item 2")));
    EXPECT_TRUE(SawEvent());
    EXPECT_EQ(mWatcher.Directory(), Path(QStringLiteral("item 2")));
}

TEST_F(FolderWatcherTest, FollowsFileReplacedUnderItsName) {
    const QString file = Path(QStringLiteral("item/inside.txt"));
    ASSERT_TRUE(mWatcher.Subscribe(file));
    writeFile(file + QStringLiteral(".tmp"), "new contents");
    // rename(2) puts a new inode under the old name; the later write proves the watch moved to it.
    ASSERT_EQ(::rename(QFile::encodeName(file + ".tmp").constData(), QFile::encodeName(file).constData()), 0);
    EXPECT_TRUE(SawEvent());
    EXPECT_EQ(mWatcher.Directory(), file);
    writeFile(file, "edited again");
    EXPECT_TRUE(SawEvent()) << "the new file is the one watched now";
}

TEST_F(FolderWatcherTest, SiblingsDontRaiseEventsButHiddenListDoes) {
    ASSERT_TRUE(mWatcher.Subscribe(Path(QStringLiteral("item"))));
    writeFile(Path(QStringLiteral("sibling.txt")), "x");
    EXPECT_TRUE(StaysQuiet());
    // The parent's .hidden raises a signal though a plain sibling didn't.
    writeFile(Path(QStringLiteral(".hidden")), "item\n");
    EXPECT_TRUE(SawEvent()) << "the item's invisible flag lives in its parent's .hidden";
}

TEST_F(FolderWatcherTest, UnsubscribeStopsEvents) {
    const QString item = Path(QStringLiteral("item"));
    ASSERT_TRUE(mWatcher.Subscribe(item));
    writeFile(item + QStringLiteral("/queued.txt"), "x");  // may still sit unread when we unsubscribe
    // Events already queued before this call must not come out as signals afterwards.
    mWatcher.Unsubscribe();
    EXPECT_TRUE(mWatcher.Directory().isEmpty());
    writeFile(item + QStringLiteral("/late.txt"), "x");
    EXPECT_TRUE(StaysQuiet());
}

TEST_F(FolderWatcherTest, NewSubscriptionReplacesTheOld) {
    ASSERT_TRUE(QDir(mScratch.Path()).mkdir(QStringLiteral("other")));
    ASSERT_TRUE(mWatcher.Subscribe(Path(QStringLiteral("item"))));
    // A second Subscribe drops the first watch, so later changes in "item" stay silent.
    ASSERT_TRUE(mWatcher.Subscribe(Path(QStringLiteral("other"))));
    EXPECT_EQ(mWatcher.Directory(), Path(QStringLiteral("other")));
    writeFile(Path(QStringLiteral("item/x.txt")), "x");
    EXPECT_TRUE(StaysQuiet());
    writeFile(Path(QStringLiteral("other/x.txt")), "x");
    EXPECT_TRUE(SawEvent());
}

TEST_F(FolderWatcherTest, DeletedItemRaisesEvent) {
    ASSERT_TRUE(mWatcher.Subscribe(Path(QStringLiteral("item/inside.txt"))));
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("item/inside.txt"))));
    EXPECT_TRUE(SawEvent());
}

TEST_F(FolderWatcherTest, MissingOrRelativePathWatchesNothing) {
    EXPECT_FALSE(mWatcher.Subscribe(Path(QStringLiteral("missing"))));
    EXPECT_TRUE(mWatcher.Directory().isEmpty());
    // A relative path is refused even when such an item may exist, and either failure leaves
    // Directory() empty.
    EXPECT_FALSE(mWatcher.Subscribe(QStringLiteral("item")));
    EXPECT_TRUE(mWatcher.Directory().isEmpty());
}

}  // namespace
