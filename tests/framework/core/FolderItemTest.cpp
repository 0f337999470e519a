/*
 * Tests FolderItem against a scratch folder: path cleaning, renaming with SetName, visibility kept
 * as lines in the parent folder's .hidden file, symbolic and hard links, listing, dates, the
 * immutable attribute, and creating and deleting. Failures return false and leave an errno value
 * in LastErrorCode, which tests check together with what is left on disk. The fixture writes files
 * through the fstest helpers and reads .hidden back to see exactly what SetName and SetVisible
 * wrote there.
 */
#include "framework/core/FolderItem.h"
#include "support/FileSystemTestSupport.h"
#include "platform/HiddenList.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstring>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using fw::FolderItem;
using fstest::ReadFile;
using fstest::WriteFile;

namespace {

// Encodes a path the way the file system expects, for the raw POSIX calls symlink, link and
// utimensat.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

class FolderItemTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return mDir.FilePath(name); }
    // Writes the file first so the item refers to something that exists; the default content is
    // what the rename test reads back.
    FolderItem Make(const QString& name, const QByteArray& content = "content") const {
        EXPECT_TRUE(WriteFile(Path(name), content));
        return FolderItem(Path(name));
    }
    // The parent's .hidden file, one name per line.
    QByteArray List() const { return ReadFile(Path(".hidden")); }

    testsupport::ScratchFolder mDir;
};

}  // namespace

TEST(FolderItemPath, CleanAbsolutePathsAndTheRootHasNoParent) {
    // Double slashes, "." and ".." are folded and the trailing slash dropped, so "/a//b/./c/../d/"
    // becomes "/a/b/d".
    const FolderItem item("/a//b/./c/../d/");
    EXPECT_EQ(item.AbsolutePath(), "/a/b/d");
    EXPECT_EQ(item.Name(), "d");
    EXPECT_EQ(item.Parent()->AbsolutePath(), "/a/b");
    EXPECT_EQ(FolderItem("/a").Parent()->AbsolutePath(), "/");
    // A relative path is taken against the current directory; an empty one gives no item at all.
    EXPECT_EQ(FolderItem("relative").AbsolutePath(), QDir::current().absoluteFilePath("relative"));
    EXPECT_EQ(fw::FolderItem::FromPath(""), nullptr);

    // The root has no parent and names itself "/"; it can be neither hidden nor renamed, both
    // failing with EPERM.
    FolderItem root("/");
    EXPECT_EQ(root.Parent(), nullptr);
    EXPECT_EQ(root.Name(), "/");
    EXPECT_EQ(root.Child("etc")->AbsolutePath(), "/etc");
    EXPECT_TRUE(root.Visible());
    EXPECT_FALSE(root.SetVisible(false));
    EXPECT_EQ(root.LastErrorCode(), EPERM);
    EXPECT_FALSE(root.SetName("other"));
    EXPECT_EQ(root.LastErrorCode(), EPERM);
    // Child takes only one plain name: empty, ".", ".." and a name with a slash give null.
    for (const QString name : {"", ".", "..", "a/b"}) EXPECT_EQ(item.Child(name), nullptr) << name.toStdString();
}

TEST_F(FolderItemTest, SetNameRenamesAndTheItemFollows) {
    FolderItem item = Make("Notes");
    ASSERT_TRUE(item.SetName(".Notes"));
    EXPECT_EQ(item.Name(), ".Notes");
    EXPECT_EQ(ReadFile(Path(".Notes")), "content");
    EXPECT_FALSE(QFileInfo::exists(Path("Notes")));
    // Renaming to the current name counts as success.
    EXPECT_TRUE(item.SetName(".Notes")) << "the same name is no change";

    // 255 characters are accepted and 256 fail with ENAMETOOLONG, the name staying the
    // 255-character one.
    const QString longest(255, QLatin1Char('x'));
    EXPECT_TRUE(item.SetName(longest));
    EXPECT_FALSE(item.SetName(longest + "x"));
    EXPECT_EQ(item.LastErrorCode(), ENAMETOOLONG);
    EXPECT_EQ(item.Name(), longest);

    // The names Child refuses are refused by SetName too, with EINVAL.
    for (const QString bad : {"", ".", "..", "a/b"}) {
        EXPECT_FALSE(item.SetName(bad));
        EXPECT_EQ(item.LastErrorCode(), EINVAL);
    }
    FolderItem missing(Path("missing"));
    EXPECT_FALSE(missing.SetName("other"));
    // A missing item can't be renamed: ENOENT.
    EXPECT_EQ(missing.LastErrorCode(), ENOENT);
}

TEST_F(FolderItemTest, SetNameNeverReplacesAnExistingItem) {
    struct Case {
        const char* label;
        bool sourceIsFolder;
        bool targetIsFolder;
    };
    // Every mix of file and folder, an empty target folder included, must fail with EEXIST and
    // leave both items and the item's path unchanged.
    for (const Case& c : {Case{"file onto file", false, false}, Case{"file onto folder", false, true},
                          Case{"folder onto file", true, false}, Case{"folder onto empty folder", true, true}}) {
        SCOPED_TRACE(c.label);
        testsupport::ScratchFolder dir;
        const QString from = dir.FilePath("Notes"), to = dir.FilePath(".Notes");
        if (c.sourceIsFolder) {
            ASSERT_TRUE(QDir().mkdir(from));
        } else {
            ASSERT_TRUE(WriteFile(from, "source"));
        }
        if (c.targetIsFolder) {
            ASSERT_TRUE(QDir().mkdir(to));
        } else {
            ASSERT_TRUE(WriteFile(to, "target"));
        }
        FolderItem item(from);
        EXPECT_FALSE(item.SetName(".Notes"));
        EXPECT_EQ(item.LastErrorCode(), EEXIST);
        EXPECT_EQ(item.AbsolutePath(), from);
        EXPECT_EQ(QFileInfo(from).isDir(), c.sourceIsFolder);
        EXPECT_EQ(QFileInfo(to).isDir(), c.targetIsFolder);
        if (!c.targetIsFolder) {
            EXPECT_EQ(ReadFile(to), "target");
        }
    }
}

TEST_F(FolderItemTest, SetNameCarriesTheHiddenEntry) {
    FolderItem item = Make("Notes");
    Make("other");
    // Notes is hidden by its line; after the rename the same line holds the new name, in the same
    // place.
    ASSERT_TRUE(WriteFile(Path(".hidden"), "first\nNotes\nlast\n"));
    EXPECT_FALSE(item.Visible());
    ASSERT_TRUE(item.SetName(".Notes"));
    EXPECT_FALSE(item.Visible());
    EXPECT_EQ(List(), "first\n.Notes\nlast\n");

    // A stale entry of the new name must not hide a visible item.
    FolderItem other(Path("other"));
    // "last" was listed but named no item; taking that name drops the line, so other stays
    // visible.
    ASSERT_TRUE(other.SetName("last"));
    EXPECT_TRUE(other.Visible());
    EXPECT_EQ(List(), "first\n.Notes\n");

    // A listed item can't take a name the list can't hold; an unlisted one can.
    EXPECT_FALSE(item.SetName("two\nlines"));
    EXPECT_EQ(item.LastErrorCode(), EINVAL);
    EXPECT_EQ(item.Name(), ".Notes");
    EXPECT_TRUE(other.SetName("two\nlines"));
}

TEST_F(FolderItemTest, SetNameIsUndoneWhenTheEntryCantFollow) {
    FolderItem item = Make("Notes");
    ASSERT_TRUE(WriteFile(Path("list"), "Notes\n"));
    // A .hidden that is a link is neither read nor rewritten.
    ASSERT_EQ(::symlink("list", native(Path(".hidden")).constData()), 0);
    ASSERT_TRUE(item.Visible());
    EXPECT_FALSE(item.SetName(".Notes"));
    EXPECT_EQ(item.LastErrorCode(), ELOOP);
    EXPECT_EQ(item.Name(), "Notes");
    EXPECT_TRUE(QFileInfo::exists(Path("Notes")));
    EXPECT_FALSE(QFileInfo::exists(Path(".Notes")));
    // The link's target is left untouched.
    EXPECT_EQ(ReadFile(Path("list")), "Notes\n");
}

TEST_F(FolderItemTest, VisibleIsNotListedInTheParentsHiddenFile) {
    FolderItem item = Make("Notes");
    EXPECT_TRUE(item.Visible());
    ASSERT_TRUE(item.SetVisible(false));
    EXPECT_FALSE(item.Visible());
    // Hiding adds the name as one line; showing again removes it, and a .hidden left empty is
    // deleted.
    EXPECT_EQ(List(), "Notes\n");
    ASSERT_TRUE(item.SetVisible(true));
    EXPECT_TRUE(item.Visible());
    EXPECT_FALSE(QFileInfo::exists(Path(".hidden")));

    FolderItem missing(Path("missing"));
    EXPECT_FALSE(missing.SetVisible(false));
    EXPECT_EQ(missing.LastErrorCode(), ENOENT);
    EXPECT_FALSE(QFileInfo::exists(Path(".hidden"))) << "no stale entry for a missing item";
    // Showing a missing item is expected to succeed.
    EXPECT_TRUE(missing.SetVisible(true));
}

TEST_F(FolderItemTest, LinksAreItemsOfTheirOwn) {
    ASSERT_TRUE(QDir().mkdir(Path("folder")));
    ASSERT_TRUE(WriteFile(Path("folder/file"), "x"));
    ASSERT_EQ(::symlink("folder", native(Path("link")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", native(Path("dangling")).constData()), 0);
    const FolderItem folder(Path("folder")), link(Path("link")), dangling(Path("dangling"));

    // A link to a folder is an alias and a directory listing the folder's one entry, yet not the
    // same object as the folder, so acting on the link leaves the folder alone.
    EXPECT_TRUE(link.IsAlias());
    EXPECT_TRUE(link.Directory());
    EXPECT_EQ(link.Count(), 1);
    EXPECT_FALSE(link.SameObjectAs(folder)) << "hiding the link leaves the folder alone";
    // Through the link path, the file inside is the same object as through the folder.
    EXPECT_TRUE(FolderItem(Path("link/file")).SameObjectAs(FolderItem(Path("folder/file"))));
    // A dangling link exists as an item of its own; a missing path is not even the same object as
    // itself.
    EXPECT_TRUE(dangling.Exists());
    EXPECT_FALSE(dangling.Directory());
    EXPECT_TRUE(dangling.SameObjectAs(FolderItem(Path("dangling"))));
    EXPECT_FALSE(FolderItem(Path("missing")).SameObjectAs(FolderItem(Path("missing"))));
}

TEST_F(FolderItemTest, HardLinksAreTheSameObjectCopiesAreNot) {
    const FolderItem a = Make("a");
    // a and b are two names for one file; c is a separate copy with the same bytes.
    ASSERT_EQ(::link(native(Path("a")).constData(), native(Path("b")).constData()), 0);
    ASSERT_TRUE(QFile::copy(Path("a"), Path("c")));
    EXPECT_TRUE(a.SameObjectAs(FolderItem(Path("b"))));
    EXPECT_FALSE(a.SameObjectAs(FolderItem(Path("c"))));
}

TEST_F(FolderItemTest, CountAndItemListEveryEntryByName) {
    ASSERT_TRUE(QDir().mkdir(Path("folder")));
    // Names mix case and a leading dot; Item is 1-based and returns them sorted, the dot-file
    // included.
    for (const QString name : {"b", ".hidden-one", "a", "C"}) ASSERT_TRUE(WriteFile(Path("folder/" + name), ""));
    const FolderItem folder(Path("folder"));
    ASSERT_EQ(folder.Count(), 4);
    QStringList names;
    for (int i = 1; i <= folder.Count(); ++i) names << folder.Item(i)->Name();
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    EXPECT_TRUE(names.contains(".hidden-one"));
    // Index 0 and one past Count give null; a file or a missing item has Count 0.
    EXPECT_EQ(folder.Item(0), nullptr);
    EXPECT_EQ(folder.Item(5), nullptr);
    EXPECT_EQ(Make("file").Count(), 0);
    EXPECT_EQ(FolderItem(Path("missing")).Count(), 0);
}

TEST_F(FolderItemTest, DatesAndLength) {
    const FolderItem file = Make("file", QByteArray(1234, 'x'));
    EXPECT_EQ(file.Length(), 1234);
    ASSERT_TRUE(QDir().mkdir(Path("folder")));
    EXPECT_EQ(FolderItem(Path("folder")).Length(), 0);
    // A folder and a missing item have Length 0; a missing item's modification date is 0.
    EXPECT_EQ(FolderItem(Path("missing")).Length(), 0);
    EXPECT_EQ(FolderItem(Path("missing")).ModificationDate().TotalSeconds(), 0);

    const QDateTime when(QDate(2001, 2, 3), QTime(4, 5, 6), QTimeZone::utc());
    // Access time on the whole second, modification time half a second later; ModificationDate
    // keeps the fraction, hence plus 0.5.
    const struct timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native(Path("file")).constData(), times, 0), 0);
    EXPECT_DOUBLE_EQ(file.ModificationDate().TotalSeconds(), fw::Date::FromDateTime(when).TotalSeconds() + 0.5);
    // Birth time where kept (now), else the modification time; never later than now.
    const double created = file.CreationDate().TotalSeconds();
    EXPECT_TRUE(created == file.ModificationDate().TotalSeconds() || created >= fw::Date().TotalSeconds() - 60);
    EXPECT_LE(created, fw::Date().TotalSeconds() + 1);
}

// One look at the item gives both dates exactly as the two getters do: for a
// file, a folder and a link (followed); a dangling link and nothing at all
// give none, where both getters give Date(0).
TEST_F(FolderItemTest, BothDatesFromOneLookAreTheTwoDates) {
    Make("file", "x");
    ASSERT_TRUE(QDir().mkdir(Path("folder")));
    const QDateTime when(QDate(1999, 12, 31), QTime(23, 59, 58), QTimeZone::utc());
    // Modification time 0.25 s past the second; the link is followed, so its dates are the file's.
    const struct timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 250000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native(Path("file")).constData(), times, 0), 0);
    ASSERT_EQ(::symlink(native(Path("file")).constData(), native(Path("link")).constData()), 0);
    ASSERT_EQ(::symlink(native(Path("gone")).constData(), native(Path("dangling")).constData()), 0);
    for (const char* name : {"file", "folder", "link", "dangling", "missing"}) {
        const FolderItem item(Path(QString::fromLatin1(name)));
        const auto dates = item.CreationAndModificationDates();
        // Only the dangling link and the missing item give no value.
        EXPECT_EQ(dates.has_value(), std::strcmp(name, "dangling") != 0 && std::strcmp(name, "missing") != 0) << name;
        EXPECT_EQ(dates ? dates->first.TotalSeconds() : 0, item.CreationDate().TotalSeconds()) << name;
        EXPECT_EQ(dates ? dates->second.TotalSeconds() : 0, item.ModificationDate().TotalSeconds()) << name;
    }
    EXPECT_DOUBLE_EQ(FolderItem(Path("link")).CreationAndModificationDates()->second.TotalSeconds(),
                     fw::Date::FromDateTime(when).TotalSeconds() + 0.25);
}

TEST_F(FolderItemTest, LockedIsTheImmutableAttribute) {
    FolderItem item = Make("Notes");
    fstest::ImmutableGuard guard(Path("Notes"));
    EXPECT_FALSE(item.Locked());
    // Where SetLocked can't set the attribute, the test skips rather than fails.
    if (!item.SetLocked(true)) GTEST_SKIP() << fstest::kNoImmutableMessage;
    EXPECT_TRUE(item.Locked());
    // A locked item can't be renamed: EPERM.
    EXPECT_FALSE(item.SetName(".Notes"));
    EXPECT_EQ(item.LastErrorCode(), EPERM);
    EXPECT_FALSE(item.IsWriteable()) << "not even root may write an immutable file";
    ASSERT_TRUE(item.SetLocked(false));
    EXPECT_FALSE(item.Locked());
    EXPECT_TRUE(item.SetName(".Notes"));
}

TEST_F(FolderItemTest, CreateAndDelete) {
    FolderItem folder(Path("new"));
    ASSERT_TRUE(folder.CreateAsFolder());
    EXPECT_TRUE(folder.Directory());
    // Creating a folder that already exists fails with EEXIST.
    EXPECT_FALSE(folder.CreateAsFolder());
    EXPECT_EQ(folder.LastErrorCode(), EEXIST);
    ASSERT_TRUE(WriteFile(Path("new/inside"), ""));
    // A folder with an entry is not deleted: ENOTEMPTY; it goes once emptied.
    EXPECT_FALSE(folder.Delete());
    EXPECT_EQ(folder.LastErrorCode(), ENOTEMPTY);
    EXPECT_TRUE(FolderItem(Path("new/inside")).Delete());
    EXPECT_TRUE(folder.Delete());
    EXPECT_FALSE(folder.Exists());
}
