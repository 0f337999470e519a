#include "platform/DirectorySize.h"
#include "support/FileSystemTestSupport.h"
#include "platform/HiddenList.h"
#include "platform/OneLook.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace HiddenList = plat::HiddenList;
using fstest::ReadFile;
using fstest::WriteFile;

namespace {

class HiddenListTest : public ::testing::Test {
protected:
    QString Folder() const { return mDir.Path(); }
    QString ListPath() const { return mDir.FilePath(".hidden"); }
    QByteArray List() const { return ReadFile(ListPath()); }
    QStringList Entries() const { return QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
    mode_t Mode() const {
        struct stat st {};
        return ::stat(QFile::encodeName(ListPath()).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

    // Which of `names` the list on disk names, read afresh, and which this
    // layer says it lists; both sorted, joined by commas.
    std::string Truth(const QStringList& names) const {
        QStringList listed;
        for (const QByteArray& line : List().split('\n')) {
            if (names.contains(QString::fromUtf8(line))) listed << QString::fromUtf8(line);
        }
        listed.removeDuplicates();
        listed.sort();
        return listed.join(u',').toStdString();
    }
    std::string Answers(const QStringList& names) const {
        QStringList listed;
        for (const QString& name : names) {
            if (HiddenList::Contains(Folder(), name)) listed << name;
        }
        listed.sort();
        return listed.join(u',').toStdString();
    }

    testsupport::ScratchFolder mDir;
};

}  // namespace

TEST_F(HiddenListTest, AddAndRemoveKeepTheOtherNamesInOrder) {
    ASSERT_TRUE(WriteFile(ListPath(), "one\ntwo\n"));
    EXPECT_EQ(HiddenList::Set(Folder(), "three", true), 0);
    EXPECT_EQ(List(), "one\ntwo\nthree\n");
    EXPECT_EQ(HiddenList::Set(Folder(), "three", true), 0);
    EXPECT_EQ(List(), "one\ntwo\nthree\n") << "a listed name is not added twice";
    EXPECT_TRUE(HiddenList::Contains(Folder(), "two"));
    EXPECT_FALSE(HiddenList::Contains(Folder(), "Two")) << "names match byte for byte";

    EXPECT_EQ(HiddenList::Set(Folder(), "two", false), 0);
    EXPECT_EQ(List(), "one\nthree\n");
    EXPECT_EQ(HiddenList::Read(Folder()), QStringList({"one", "three"}));
    EXPECT_EQ(HiddenList::Set(Folder(), "absent", false), 0);
    EXPECT_EQ(List(), "one\nthree\n");
}

TEST_F(HiddenListTest, ANameIsListedOnlyAsAWholeLine) {
    ASSERT_TRUE(WriteFile(ListPath(), "My Notes\nNotes 2\n\n.Notes.bak\nlast"));
    const struct {
        const char* name;
        bool listed;
    } cases[] = {
        {"My Notes", true}, {"Notes 2", true}, {".Notes.bak", true}, {"last", true},
        {"Notes", false},   {"Notes 2\n", false}, {"My", false},   {"las", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HiddenList::Contains(Folder(), c.name), c.listed) << c.name;
    // Nothing listed: adding "Notes" writes it, it doesn't find it inside the others.
    EXPECT_EQ(HiddenList::Set(Folder(), "Notes", true), 0);
    EXPECT_EQ(List(), "My Notes\nNotes 2\n.Notes.bak\nlast\nNotes\n");
    EXPECT_EQ(HiddenList::Rename(Folder(), "Not", "Notes 3"), 0);
    EXPECT_EQ(List(), "My Notes\nNotes 2\n.Notes.bak\nlast\nNotes\n") << "an unlisted name carries nothing";
}

TEST_F(HiddenListTest, RemovingTheLastNameDeletesTheFile) {
    EXPECT_EQ(HiddenList::Set(Folder(), "only", true), 0);
    EXPECT_EQ(List(), "only\n");
    EXPECT_EQ(HiddenList::Set(Folder(), "only", false), 0);
    EXPECT_FALSE(QFileInfo::exists(ListPath()));
    EXPECT_EQ(HiddenList::Set(Folder(), "only", false), 0) << "no list, nothing to remove";
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(HiddenListTest, RenameCarriesTheEntryInPlace) {
    ASSERT_TRUE(WriteFile(ListPath(), "first\nold\nlast\n"));
    EXPECT_EQ(HiddenList::Rename(Folder(), "old", "new"), 0);
    EXPECT_EQ(List(), "first\nnew\nlast\n");

    // An unlisted item renamed onto a stale entry stays visible.
    EXPECT_EQ(HiddenList::Rename(Folder(), "visible", "last"), 0);
    EXPECT_EQ(List(), "first\nnew\n");

    // Neither listed: nothing is written, no list is created.
    ASSERT_EQ(HiddenList::Set(Folder(), "first", false), 0);
    ASSERT_EQ(HiddenList::Set(Folder(), "new", false), 0);
    EXPECT_EQ(HiddenList::Rename(Folder(), "a", "b"), 0);
    EXPECT_FALSE(QFileInfo::exists(ListPath()));
}

TEST_F(HiddenListTest, NamesThatCantBeOneLineAreRefused) {
    for (const QString name : {"", "two\nlines", "a/b", ".", ".."}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(HiddenList::Set(Folder(), name, true), EINVAL);
        EXPECT_EQ(HiddenList::Set(Folder(), name, false), 0) << "such a name is never listed";
        EXPECT_FALSE(HiddenList::Contains(Folder(), name));
    }
    ASSERT_EQ(HiddenList::Set(Folder(), "listed", true), 0);
    EXPECT_EQ(HiddenList::Rename(Folder(), "listed", "new\nline"), EINVAL);
    EXPECT_EQ(List(), "listed\n");
    EXPECT_EQ(HiddenList::Rename(Folder(), "unlisted", "new\nline"), 0);
}

TEST_F(HiddenListTest, LinesOfOtherProgramsSurviveByteForByte) {
    // A Latin-1 name and a line with a carriage return are not ours to change.
    const QByteArray foreign = "caf\xe9\nwindows\r\n\nplain\n";
    ASSERT_TRUE(WriteFile(ListPath(), foreign));
    EXPECT_EQ(HiddenList::Set(Folder(), "mine", true), 0);
    EXPECT_EQ(List(), QByteArray("caf\xe9\nwindows\r\nplain\nmine\n"));
    EXPECT_FALSE(HiddenList::Contains(Folder(), "windows"));
}

// A list of our own form is changed where it stands; one that isn't is tidied
// on the way. Either way the result is the list's other lines, in order, with
// the one line added at the end or every copy of it gone.
TEST_F(HiddenListTest, AChangeTouchesOnlyItsOwnLine) {
    const struct {
        const char* label;
        QByteArray before;
        const char* name;
        bool hidden;
        QByteArray after;  // empty: no list left
    } cases[] = {
        {"added to a list of ours", "b\na\n", "c", true, "b\na\nc\n"},
        {"added to no list", "", "c", true, "c\n"},
        {"the first line", "a\nab\nb\n", "a", false, "ab\nb\n"},
        {"a line in the middle", "ba\na\nab\n", "a", false, "ba\nab\n"},
        {"the last line", "ba\nab\na\n", "a", false, "ba\nab\n"},
        {"the only line", "a\n", "a", false, ""},
        {"every copy of it", "a\nb\na\nc\na\n", "a", false, "b\nc\n"},
        {"copies side by side", "b\na\na\n", "a", false, "b\n"},
        {"a line inside others' names", "My Notes\nNotes\nNotes 2\n.Notes\n", "Notes", false,
         "My Notes\nNotes 2\n.Notes\n"},
        {"the last line, no newline after it", "b\na", "a", false, "b\n"},
        {"among empty lines", "\nb\n\na\n\nc", "a", false, "b\nc\n"},
        {"added after a line with no newline", "b\r", "c", true, "b\r\nc\n"},
        {"added among empty lines", "\n\nb\n\n", "c", true, "b\nc\n"},
        {"added to a list of empty lines", "\n\n", "c", true, "c\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::ScratchFolder folder;
        const QString list = folder.FilePath(".hidden");
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(WriteFile(list, c.before));
        }
        ASSERT_EQ(HiddenList::Set(folder.Path(), c.name, c.hidden), 0);
        EXPECT_EQ(QFileInfo::exists(list), !c.after.isEmpty());
        if (!c.after.isEmpty()) {
            EXPECT_EQ(ReadFile(list), c.after);
        }
        EXPECT_EQ(HiddenList::Contains(folder.Path(), c.name), c.hidden);
    }
}

// Within one look at the disk a list is read once, and what was asked of it
// is answered again without searching it; the changes made through this layer
// meanwhile must show in every later answer exactly as a fresh read gives it.
TEST_F(HiddenListTest, AnswersKeptWithinOneLookFollowEveryChangeMadeThroughIt) {
    const QStringList names = {"a", "b", "c", "d", "e", "x"};
    ASSERT_TRUE(WriteFile(ListPath(), "a\nb\nd\n"));
    const plat::OneLook::Scope oneLook;
    ASSERT_EQ(Answers(names), "a,b,d");
    const struct {
        const char* step;
        std::function<int()> change;
    } steps[] = {
        {"a name added", [&] { return HiddenList::Set(Folder(), "c", true); }},
        {"a name dropped", [&] { return HiddenList::Set(Folder(), "a", false); }},
        {"a listed name renamed", [&] { return HiddenList::Rename(Folder(), "b", "e"); }},
        {"a listed name renamed onto another listed one", [&] { return HiddenList::Rename(Folder(), "c", "d"); }},
        {"an unlisted name renamed onto a listed one", [&] { return HiddenList::Rename(Folder(), "x", "e"); }},
        {"the last name dropped", [&] { return HiddenList::Set(Folder(), "d", false); }},
        {"a name added to no list", [&] { return HiddenList::Set(Folder(), "x", true); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        ASSERT_EQ(s.change(), 0);
        EXPECT_EQ(Answers(names), Truth(names));
    }
}

// A fill of a folder's rows asks after thousands of names within one look:
// past a few, the list's lines are gathered once instead of searched for each
// name. The answers must stay those of a search, whatever shape the list is
// in, and follow the changes made meanwhile.
TEST_F(HiddenListTest, AListAskedAfterManyNamesAnswersAsASearchDoes) {
    const struct {
        const char* shape;
        QByteArray bytes;
    } shapes[] = {
        {"as this program writes it", "Item 1\nItem 3\nItem 5\n"},
        {"blank lines, no last newline, a name twice", "\nItem 1\n\nItem 3\nItem 3\nItem 5"},
        {"names with a carriage return or a part of another", "Item 1\r\nItem 3\nItem 5 \nItem\n"},
    };
    QStringList names;
    for (int i = 0; i < 100; ++i) names << QStringLiteral("Item %1").arg(i);
    names << "Item" << "Item 5 " << "tem 3" << "Item 1\r";
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.shape);
        ASSERT_TRUE(WriteFile(ListPath(), s.bytes));
        const plat::OneLook::Scope oneLook;
        EXPECT_EQ(Answers(names), Truth(names));
        ASSERT_EQ(HiddenList::Set(Folder(), "Item 7", true), 0);
        EXPECT_EQ(Answers(names), Truth(names)) << "a name added";
        ASSERT_EQ(HiddenList::Set(Folder(), "Item 3", false), 0);
        EXPECT_EQ(Answers(names), Truth(names)) << "a name dropped";
        ASSERT_EQ(HiddenList::Rename(Folder(), "Item 5", "Item 50"), 0);
        EXPECT_EQ(Answers(names), Truth(names)) << "a name renamed";
    }
}

TEST_F(HiddenListTest, RewriteIsAtomicAndKeepsModeAndOwner) {
    ASSERT_TRUE(WriteFile(ListPath(), "a\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(ListPath()).constData(), 0640), 0);
    // Where we may, the list belongs to another user, whom it must keep.
    const bool otherOwner = fstest::GiveToNobody(ListPath());
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(ListPath()).constData(), &before), 0);

    // The new file exists before the old one goes, so its inode differs.
    ASSERT_EQ(HiddenList::Set(Folder(), "b", true), 0);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(ListPath()).constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "written to a new file renamed over the old one";
    for (int i = 0; i < 20; ++i) ASSERT_EQ(HiddenList::Set(Folder(), QString::number(i), true), 0);
    ASSERT_EQ(::stat(QFile::encodeName(ListPath()).constData(), &after), 0);
    EXPECT_EQ(Mode(), 0640u);
    if (otherOwner) {
        EXPECT_EQ(after.st_uid, fstest::kNobody);
        EXPECT_EQ(after.st_gid, fstest::kNoGroup);
    }
    EXPECT_EQ(Entries(), QStringList({".hidden"})) << "no temporary file is left behind";
}

TEST_F(HiddenListTest, WhatAKilledSaveLeftGoesWithTheNextChangeAndNothingElseDoes) {
    QByteArray names;
    for (int i = 0; i < 2000; ++i) names += "name " + QByteArray::number(i) + '\n';
    ASSERT_TRUE(WriteFile(ListPath(), names));
    // The user's own files, among them a file manager's temporary name for the list.
    const QStringList others = {"notes", ".hidden.Ab12Cd", ".hidden~"};
    for (const QString& name : others) ASSERT_TRUE(WriteFile(mDir.FilePath(name), "the user's"));
    QStringList expected = others;
    expected << ".hidden";
    expected.sort();

    for (int kill = 0; kill < 2; ++kill) {
        ASSERT_TRUE(fstest::KilledHalfWay([&] { HiddenList::Set(Folder(), "new", true); }));
    }
    EXPECT_EQ(List(), names) << "a killed save leaves the list as it was";
    // The second save removed what the first left before it was killed too.
    EXPECT_EQ(Entries().size(), expected.size() + 1) << "a killed save's file is left, and only the last one";

    ASSERT_EQ(HiddenList::Set(Folder(), "new", true), 0);
    QStringList after = Entries();
    after.sort();
    EXPECT_EQ(after, expected);
    EXPECT_EQ(List(), names + "new\n");
}

TEST_F(HiddenListTest, AListThatIsNoPlainFileIsNeverRewritten) {
    const QString elsewhere = mDir.FilePath("elsewhere");
    ASSERT_TRUE(WriteFile(elsewhere, "linked\n"));
    ASSERT_EQ(::symlink("elsewhere", QFile::encodeName(ListPath()).constData()), 0);
    EXPECT_FALSE(HiddenList::Contains(Folder(), "linked")) << "a linked list lists nothing";
    EXPECT_TRUE(HiddenList::Read(Folder()).isEmpty());
    EXPECT_EQ(HiddenList::Check(Folder()), ELOOP);
    EXPECT_EQ(HiddenList::Set(Folder(), "more", true), ELOOP);
    EXPECT_EQ(HiddenList::Set(Folder(), "linked", false), ELOOP);
    EXPECT_EQ(ReadFile(elsewhere), "linked\n");

    ASSERT_EQ(::unlink(QFile::encodeName(ListPath()).constData()), 0);
    ASSERT_TRUE(QDir().mkdir(ListPath()));
    EXPECT_TRUE(HiddenList::Read(Folder()).isEmpty());
    EXPECT_EQ(HiddenList::Check(Folder()), EISDIR);
    EXPECT_EQ(HiddenList::Set(Folder(), "x", true), EISDIR);

    ASSERT_TRUE(QDir().rmdir(ListPath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(ListPath()).constData(), 0600), 0);
    EXPECT_FALSE(HiddenList::Contains(Folder(), "x")) << "a FIFO doesn't hang the reader";
    EXPECT_EQ(HiddenList::Set(Folder(), "x", true), EINVAL);
}

TEST_F(HiddenListTest, AFolderTheUserCantChangeReportsTheError) {
    if (!fstest::IsRoot()) GTEST_SKIP() << fstest::kNoNobodyMessage;
    ASSERT_TRUE(WriteFile(ListPath(), "kept\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(ListPath()).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0755), 0);
    const QString privateList = mDir.FilePath("private");
    ASSERT_TRUE(QDir().mkdir(privateList));
    ASSERT_TRUE(WriteFile(privateList + "/.hidden", "secret\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(privateList + "/.hidden").constData(), 0600), 0);
    if (!fstest::GiveToNobody(privateList)) GTEST_SKIP() << fstest::kNoNobodyMessage;
    fstest::SearchableForOthers reach(Folder());
    if (!reach.Usable()) GTEST_SKIP() << "a folder above the temporary folder isn't searchable by others";

    const int failures = fstest::RunAsNobody([&] {
        fstest::ChildChecks check;
        check(HiddenList::Contains(Folder(), "kept"), "root's list is readable");
        check(HiddenList::Set(Folder(), "new", true) == EACCES, "no temporary file in root's folder");
        check(HiddenList::Set(Folder(), "kept", false) == EACCES, "root's list can't be deleted");
        // The folder is ours but the list isn't readable: it must not be replaced by one with our name only.
        check(HiddenList::Check(privateList) == EACCES, "unreadable list reports EACCES");
        check(HiddenList::Set(privateList, "mine", true) == EACCES, "unreadable list is not overwritten");
        return check.failures;
    });
    if (failures == fstest::kCouldNotDrop) GTEST_SKIP() << fstest::kNoNobodyMessage;
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(List(), "kept\n");
    EXPECT_EQ(ReadFile(privateList + "/.hidden"), "secret\n");
    EXPECT_EQ(QDir(privateList).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({".hidden"}));
}

// The size walker and hiding and showing read one list in one way: an item
// they disagree on would be counted visible in the info panel while hide and
// show take it for hidden, or the other way round.
TEST_F(HiddenListTest, TheSizeWalkerAndHideShowAgreeOnWhatAListHides) {
    constexpr qsizetype kLimit = 1 << 20;
    // Lines of other names up to `bytes` bytes in all, `last` the final line.
    const auto filler = [](qsizetype bytes, const QByteArray& last) {
        QByteArray list;
        list.reserve(bytes);
        while (list.size() + 64 + last.size() < bytes) list += "someone else's long file name " + QByteArray::number(list.size()) + '\n';
        list += QByteArray(bytes - list.size() - last.size() - 1, 'z') + '\n';
        return list + last;
    };
    const struct {
        const char* label;
        QByteArray list;
        bool linked;
        bool hidden;  // what both must take the item for
        int readError;
        int addError;  // of adding a name
    } cases[] = {
        {"plain list", "x\n", false, true, 0, 0},
        // One name more and it would list nothing.
        {"a list as large as may be", filler(kLimit, "x\n"), false, true, 0, EFBIG},
        {"a list that is a link", "x\n", true, false, ELOOP, ELOOP},
        {"a list too large, the item at its end", filler(kLimit + 65536, "x\n"), false, false, EFBIG, EFBIG},
        {"a list too large, the item first", "x\n" + filler(kLimit + 1, "y\n"), false, false, EFBIG, EFBIG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::ScratchFolder folder;
        testsupport::ScratchFolder elsewhere;
        ASSERT_TRUE(WriteFile(folder.FilePath("x"), "the item"));
        const QString listFile = c.linked ? elsewhere.FilePath("list") : folder.FilePath(".hidden");
        ASSERT_TRUE(WriteFile(listFile, c.list));
        if (c.linked) {
            ASSERT_TRUE(QFile::link(listFile, folder.FilePath(".hidden")));
        }

        plat::DirectorySize walker;
        ASSERT_TRUE(walker.Start(folder.Path()));
        walker.Wait();
        const bool walkerHides = walker.Result().visibleFilesCount == 0;  // ".hidden" is no visible file
        EXPECT_EQ(walkerHides, c.hidden) << "the size walker";
        EXPECT_EQ(HiddenList::Contains(folder.Path(), "x"), c.hidden) << "hiding and showing";

        EXPECT_EQ(HiddenList::Check(folder.Path()), c.readError);
        // A list that can't be read whole is never rewritten from what was read.
        EXPECT_EQ(HiddenList::Set(folder.Path(), "other", true), c.addError);
        if (c.addError != 0) {
            EXPECT_EQ(ReadFile(listFile), c.list);
        }
    }
}
