/*
 * Checks how FileManager, FolderItemExtensions and Carbon behave on Linux. Items are compared by
 * the object they reach on disk, not by their path strings. FileManager's lock check reads the
 * immutable attribute, and no item ever counts as a bundle. Carbon's version can be overridden for
 * a scope. Each test makes its own ScratchFolder, so the files it creates exist only for that
 * test.
 */
#include "framework/core/Exceptions.h"
#include "framework/core/FolderItem.h"
#include "model/Carbon.h"
#include "model/FileManager.h"
#include "model/FolderItemExtensions.h"
#include "model/MacToolboxException.h"
#include "support/FileSystemTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using fw::FolderItem;

namespace {

// FromPath builds an item even when nothing exists at the path, so the tests can pass references
// to missing files.
fw::FolderItemPtr ItemAt(const QString& path) { return FolderItem::FromPath(path); }

}  // namespace

TEST(FileManager, NilAndMissingItemsGiveTheZeroReference) {
    testsupport::ScratchFolder dir;
    const FileManager::FSRef zero{};
    // The reference's size is pinned at 80 bytes, and the zero reference is its value-initialised
    // form.
    EXPECT_EQ(sizeof(FileManager::FSRef), 80u);
    EXPECT_EQ(FileManager::GetFSRefFromFolderItem(nullptr), zero);
    EXPECT_EQ(FileManager::GetFSRefFromFolderItem(ItemAt(dir.FilePath("missing"))), zero);
    EXPECT_FALSE(FileManager::IsLocked(fw::FolderItemPtr()));
    EXPECT_FALSE(FileManager::IsLocked(zero));
    // Two references of nothing are not one object.
    EXPECT_FALSE(FileManager::Equals(zero, zero));
    // Null items and missing items compare unequal, just as two zero references do under Equals.
    EXPECT_FALSE(FolderItemExtensions::isEqual(nullptr, nullptr));
    EXPECT_FALSE(FolderItemExtensions::isEqual(ItemAt(dir.FilePath("missing")), ItemAt(dir.FilePath("missing"))));
}

TEST(FileManager, ReferencesOfOneObjectAreEqual) {
    testsupport::ScratchFolder dir;
    ASSERT_TRUE(fstest::WriteFile(dir.FilePath("file"), "x"));
    const auto ref = FileManager::GetFSRefFromFolderItem(ItemAt(dir.FilePath("file")));
    // Only an existing file yields a non-zero reference; Equals is checked with the zero reference
    // on each side.
    EXPECT_NE(ref, FileManager::FSRef{});
    EXPECT_TRUE(FileManager::Equals(ref, ref));
    EXPECT_FALSE(FileManager::Equals(ref, FileManager::FSRef{}));
    EXPECT_FALSE(FileManager::Equals(FileManager::FSRef{}, ref));
    EXPECT_FALSE(FileManager::IsLocked(ref));
}

TEST(FolderItemExtensions, IsEqualTellsOneObjectOnDisk) {
    testsupport::ScratchFolder dir;
    ASSERT_TRUE(QDir().mkpath(dir.FilePath("one/Notes")));
    ASSERT_TRUE(QDir().mkpath(dir.FilePath("two/Notes")));
    ASSERT_TRUE(fstest::WriteFile(dir.FilePath("file"), "x"));
    // A hard link shares the file's disk object, so it compares equal; the copy made below does
    // not.
    ASSERT_EQ(::link(QFile::encodeName(dir.FilePath("file")).constData(),
                     QFile::encodeName(dir.FilePath("hardlink")).constData()), 0);
    ASSERT_TRUE(QFile::copy(dir.FilePath("file"), dir.FilePath("copy")));
    // The link target "one" is relative, so "via" resolves inside the scratch folder and via/Notes
    // reaches one/Notes.
    ASSERT_EQ(::symlink("one", QFile::encodeName(dir.FilePath("via")).constData()), 0);

    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"one/Notes", "one/Notes", true},       // two items made separately
        {"one/Notes", "one/../one/./Notes", true},
        {"one/Notes", "via/Notes", true},       // reached through a linked folder
        {"one/Notes", "two/Notes", false},      // same name, other folder
        {"file", "hardlink", true},
        {"file", "copy", false},
        {"via", "one", false},                  // a link is not its target
    };
    for (const Case& c : cases) {
        // The trace names the pair, so a failing case can be told apart from the others in the
        // loop.
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(FolderItemExtensions::isEqual(ItemAt(dir.FilePath(c.a)), ItemAt(dir.FilePath(c.b))), c.equal);
    }
    EXPECT_FALSE(FolderItemExtensions::isEqual(ItemAt(dir.FilePath("file")), nullptr));
}

TEST(FolderItemExtensions, IsEqualFollowsARenamedItemNotItsOldName) {
    testsupport::ScratchFolder dir;
    ASSERT_TRUE(fstest::WriteFile(dir.FilePath("Notes"), "x"));
    auto item = ItemAt(dir.FilePath("Notes"));
    // `before` is built while the old name still exists; after the rename its path leads to
    // nothing.
    const auto before = ItemAt(dir.FilePath("Notes"));
    ASSERT_TRUE(item->SetName(".Notes"));
    EXPECT_TRUE(FolderItemExtensions::isEqual(item, ItemAt(dir.FilePath(".Notes"))));
    // The renamed item is looked up anew on each comparison, so it no longer matches an item made
    // from its old name.
    EXPECT_FALSE(FolderItemExtensions::isEqual(item, before)) << "nothing is cached";
}

TEST(FileManager, IsLockedReadsTheImmutableAttribute) {
    testsupport::ScratchFolder dir;
    ASSERT_TRUE(QDir().mkdir(dir.FilePath("folder")));
    const auto item = ItemAt(dir.FilePath("folder"));
    fstest::ImmutableGuard guard(dir.FilePath("folder"));
    const auto unlockedRef = FileManager::GetFSRefFromFolderItem(item);
    EXPECT_FALSE(FileManager::IsLocked(item));
    // Setting the attribute can fail on file systems or under privileges that lack it; the test is
    // then skipped rather than failed.
    if (!guard.Set()) GTEST_SKIP() << fstest::kNoImmutableMessage;
    EXPECT_TRUE(FileManager::IsLocked(item));
    const auto lockedRef = FileManager::GetFSRefFromFolderItem(item);
    EXPECT_TRUE(FileManager::IsLocked(lockedRef));
    // References taken before and after locking compare equal, though only the later one reports
    // the lock.
    EXPECT_TRUE(FileManager::Equals(unlockedRef, lockedRef)) << "the lock is no part of identity";
}

TEST(FolderItemExtensions, NothingIsABundleOnLinux) {
    testsupport::ScratchFolder dir;
    ASSERT_TRUE(QDir().mkpath(dir.FilePath("Tool.app/Contents/MacOS")));
    ASSERT_TRUE(fstest::WriteFile(dir.FilePath("file"), "x"));
    EXPECT_FALSE(FolderItemExtensions::isBundle(ItemAt(dir.FilePath("Tool.app"))));
    EXPECT_FALSE(FolderItemExtensions::isBundle(ItemAt(dir.Path())));
    EXPECT_FALSE(FolderItemExtensions::isBundle(ItemAt(dir.FilePath("file"))));
    EXPECT_FALSE(FolderItemExtensions::isBundle(ItemAt("/")));
    // A null item throws here, while isEqual returns false for it.
    EXPECT_THROW(FolderItemExtensions::isBundle(nullptr), fw::NilObjectException);
}

TEST(FolderItemExtensions, IsBundleReportsAnItemThatCantBeExamined) {
    testsupport::ScratchFolder dir;
    try {
        // The parent "gone" does not exist, so lstat fails with ENOENT.
        FolderItemExtensions::isBundle(ItemAt(dir.FilePath("gone/item")));
        FAIL() << "no exception";
    } catch (const MacToolboxException& e) {
        EXPECT_EQ(e.Message(), "lstat returned error 2");
        // The errno is carried only in the message text; ErrorNumber stays 0.
        EXPECT_EQ(e.ErrorNumber(), 0);
        EXPECT_STREQ(e.ClassName(), "MacToolboxException");
    }
}

TEST(Carbon, ReportsASystemAtOrAfterLion) {
    EXPECT_TRUE(Carbon::UIEnabled());
    EXPECT_GE(Carbon::OSVersion(), 0x1070);
    EXPECT_TRUE(Carbon::isLionOrLater());

    struct Case {
        qint32 version;
        bool lion;
    };
    // The cases cover the value just below 0x1070, the threshold itself, 0, and a value above the
    // threshold.
    for (const Case c : {Case{0x106F, false}, Case{0x1070, true}, Case{0, false}, Case{0x10A0, true}}) {
        // The override lasts for one iteration only; after the loop, OSVersion is checked again to
        // confirm it is back at or above 0x1070.
        const Carbon::OSVersionOverride version(c.version);
        EXPECT_EQ(Carbon::isLionOrLater(), c.lion) << std::hex << c.version;
    }
    EXPECT_GE(Carbon::OSVersion(), 0x1070);
}
