/*
 * Tests ItemKind's answers about a path: KindOf's display text, MimeTypeOf's type, and the item
 * counts of a folder. Each test builds its own items in a scratch folder: folders, links to a
 * folder and to nothing, a missing path, a pipe, and files named with and without a known ending.
 * MimeTypeOf is expected to take the type from a known ending, or else from the contents as they
 * are at the time of asking. CountItems counts every entry one level down, while CountVisibleItems
 * leaves out dot-names and names in the folder's ".hidden" list, and has no value where the path
 * is no folder.
 */
#include "support/FileSystemTestSupport.h"
#include "platform/ItemKind.h"
#include "support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using fstest::WriteFile;
namespace kind = plat::ItemKind;

TEST(ItemKind, KindTexts) {
    testsupport::ScratchFolder dir;
    ASSERT_TRUE(QDir().mkdir(dir.FilePath("Folder name.txt")));
    ASSERT_TRUE(WriteFile(dir.FilePath("notes.txt"), "plain words\n"));
    ASSERT_TRUE(WriteFile(dir.FilePath("picture.png"), "\x89PNG\r\n\x1a\n"));
    // The link targets are relative, so they resolve inside the scratch folder: "folder link"
    // reaches the folder, "dangling" reaches nothing.
    ASSERT_EQ(::symlink("Folder name.txt", fstest::native(dir.FilePath("folder link")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", fstest::native(dir.FilePath("dangling")).constData()), 0);
    ASSERT_EQ(::mkfifo(fstest::native(dir.FilePath("pipe")).constData(), 0600), 0);

    // The ".txt" in the folder's name doesn't make it text; a folder, or a link that reaches one,
    // is "Folder".
    EXPECT_EQ(kind::KindOf(dir.FilePath("Folder name.txt")), QStringLiteral("Folder"));
    EXPECT_EQ(kind::KindOf(dir.FilePath("folder link")), QStringLiteral("Folder"));
    EXPECT_EQ(kind::KindOf(dir.Path()), QStringLiteral("Folder"));
    // A link to nothing is an "Alias", while a missing path or an empty one has no kind at all.
    EXPECT_EQ(kind::KindOf(dir.FilePath("dangling")), QStringLiteral("Alias"));
    EXPECT_EQ(kind::KindOf(dir.FilePath("missing")), QString());
    EXPECT_EQ(kind::KindOf(QString()), QString());
    // The descriptions are the shared MIME database's; only their presence is ours.
    EXPECT_FALSE(kind::KindOf(dir.FilePath("notes.txt")).isEmpty());
    EXPECT_NE(kind::KindOf(dir.FilePath("notes.txt")), kind::KindOf(dir.FilePath("picture.png")));
    EXPECT_NE(kind::KindOf(dir.FilePath("notes.txt")), QStringLiteral("Folder"));
    EXPECT_FALSE(kind::KindOf(dir.FilePath("pipe")).isEmpty());  // answered without opening the pipe
}

TEST(ItemKind, AFileWithoutAKnownEndingIsKnownByItsContentsAsTheyAreNow) {
    testsupport::ScratchFolder dir;
    const QString path = dir.FilePath("contents");
    ASSERT_TRUE(WriteFile(path, "plain words\n"));
    EXPECT_EQ(kind::MimeTypeOf(path).name(), QStringLiteral("text/plain"));
    // Asked again, and then asked after the contents change: the type must follow the contents, so
    // an answer kept from the first asking fails.
    EXPECT_EQ(kind::MimeTypeOf(path).name(), QStringLiteral("text/plain")) << "asked again";
    ASSERT_TRUE(WriteFile(path, "\x89PNG\r\n\x1a\n and the rest of a picture"));
    EXPECT_EQ(kind::MimeTypeOf(path).name(), QStringLiteral("image/png"));
    // Renamed, it is still the same contents; named for another type, it is that type.
    ASSERT_TRUE(QFile::rename(path, dir.FilePath(".contents")));
    EXPECT_EQ(kind::MimeTypeOf(dir.FilePath(".contents")).name(), QStringLiteral("image/png"));
    ASSERT_TRUE(QFile::rename(dir.FilePath(".contents"), dir.FilePath("contents.txt")));
    EXPECT_EQ(kind::MimeTypeOf(dir.FilePath("contents.txt")).name(), QStringLiteral("text/plain"));
}

TEST(ItemKind, CountsOneLevelAndLeavesHiddenNamesOut) {
    testsupport::ScratchFolder dir;
    ASSERT_TRUE(QDir().mkpath(dir.FilePath("sub/deeper/deepest")));
    ASSERT_TRUE(WriteFile(dir.FilePath("a"), "1"));
    ASSERT_TRUE(WriteFile(dir.FilePath("listed"), "1"));
    ASSERT_TRUE(WriteFile(dir.FilePath(".dotted"), "1"));
    ASSERT_TRUE(WriteFile(dir.FilePath(".hidden"), "listed\nnot-there\n"));

    // Only one level is counted, so "deeper" and "deepest" add nothing. The visible count drops
    // ".dotted", ".hidden" and "listed", which the list names; "not-there" in the list takes
    // nothing away.
    EXPECT_EQ(kind::CountItems(dir.Path()), 5);  // sub, a, listed, .dotted, .hidden
    EXPECT_EQ(kind::CountVisibleItems(dir.Path()), std::optional<int>(2));  // sub, a
    // A file or a missing path counts 0 items, but its visible count has no value, which tells it
    // apart from an empty folder such as "deepest", counted 0.
    EXPECT_EQ(kind::CountItems(dir.FilePath("a")), 0);
    EXPECT_EQ(kind::CountItems(dir.FilePath("missing")), 0);
    EXPECT_FALSE(kind::CountVisibleItems(dir.FilePath("missing")).has_value());
    EXPECT_FALSE(kind::CountVisibleItems(dir.FilePath("a")).has_value());
    EXPECT_EQ(kind::CountVisibleItems(dir.FilePath("sub/deeper/deepest")), std::optional<int>(0));
}
