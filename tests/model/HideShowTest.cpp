/*
 * Tests Veilnest's Hide and Show on real files in a scratch folder. Hiding renames an item to its
 * dotted name and adds that name to the folder's .hidden list; showing undoes both; each call
 * returns a Veilnest code. The fixture gives every test a fresh folder and clears
 * Veilnest::Attempts first. Its helpers either write and list a file, or check an item's dot,
 * presence and listing together. The cases cover byte-counted name limits, numbered names when
 * showing onto a taken name, and each kind of refusal. They also check that a failed list write
 * leaves everything as it was, and count list reads with ListOpenings.
 */
#include "model/FoldersManagement.h"
#include "model/Veilnest.h"
#include "support/FileSystemTestSupport.h"
#include "platform/AliasRecord.h"
#include "platform/HiddenList.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <unistd.h>

using fstest::ListOpenings;
using fstest::ReadFile;
using fstest::WriteFile;

namespace {

fw::FolderItemPtr itemAt(const QString& path) { return fw::FolderItem::FromPath(path); }

// QFileInfo::exists follows links and reports a dangling one as absent, so a link is counted on
// its own; the cases that make .hidden a link rely on seeing the link itself.
bool exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// Asks the folder's .hidden list only, so an item that is dotted but unlisted reads as not listed
// here.
bool listed(const QString& folder, const QString& name) { return plat::HiddenList::Contains(folder, name); }

class HideShowTest : public ::testing::Test {
protected:
    // Attempts is static Veilnest state shared across records, so it is cleared before every test;
    // no test then starts with what an earlier one left.
    void SetUp() override { Veilnest::Attempts = 0; }

    testsupport::ScratchFolder dir;
    QString Path(const QString& name) const { return dir.FilePath(name); }
    // Hidden the way the program hides: dotted name and listed.
    void MakeHidden(const QString& name) {
        ASSERT_TRUE(WriteFile(Path(name), "hidden one"));
        // The name is written as given: a dotted name gives the full hidden state, and an undotted
        // one gives an item hidden by the list line alone. A result of 0 is taken as success.
        ASSERT_EQ(plat::HiddenList::Set(dir.Path(), name, true), 0);
    }
    // After a hide: the dot and the .hidden entry; after a show: neither.
    void ExpectHidden(const QString& name) {
        // Names are passed with their dot, so ExpectHidden(".Notes") checks the dotted entry on
        // disk and in the list.
        EXPECT_TRUE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
        EXPECT_TRUE(exists(Path(name))) << name.toStdString();
        EXPECT_TRUE(listed(dir.Path(), name)) << name.toStdString();
    }
    void ExpectShown(const QString& name) {
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
        EXPECT_TRUE(exists(Path(name))) << name.toStdString();
        EXPECT_FALSE(listed(dir.Path(), name)) << name.toStdString();
    }
};

}  // namespace

TEST_F(HideShowTest, HideThenShowAFolder) {
    ASSERT_TRUE(QDir().mkdir(Path("Notes")));
    ASSERT_TRUE(WriteFile(Path("Notes/inside"), "kept"));
    Veilnest record(itemAt(Path("Notes")));

    EXPECT_EQ(record.Hide(), Veilnest::kDone);
    // The rename moves the folder itself, so the old name is gone and the contents travel with it.
    EXPECT_FALSE(exists(Path("Notes")));
    ExpectHidden(QStringLiteral(".Notes"));
    // The title is the undotted name even while the item sits under ".Notes".
    EXPECT_EQ(record.FolderTitle(), QStringLiteral("Notes"));
    EXPECT_FALSE(record.FolderVisible());
    EXPECT_EQ(ReadFile(Path(".Notes/inside")), QByteArray("kept"));

    EXPECT_EQ(record.Show(), Veilnest::kDone);
    EXPECT_FALSE(exists(Path(".Notes")));
    ExpectShown(QStringLiteral("Notes"));
    EXPECT_FALSE(exists(Path(".hidden")));  // the last entry went, so did the list
    EXPECT_TRUE(record.FolderVisible());
    // The record follows the rename: after Show its item is at the undotted path again.
    EXPECT_EQ(record.Folder()->AbsolutePath(), Path("Notes"));
}

// The limit is counted in UTF-8 bytes, since hiding adds one byte for the dot. 127 copies of "é"
// are 254 bytes and pass; adding "a" makes 255 bytes and is refused, though only 128 characters.
TEST_F(HideShowTest, HideByNameLength) {
    const QString eAcute = QString::fromUtf8("\xC3\xA9");  // two bytes in UTF-8
    const struct {
        const char* label;
        QString name;
        qint32 result;
    } cases[] = {
        {"254 characters", QString(254, QLatin1Char('a')), Veilnest::kDone},
        {"255 characters", QString(255, QLatin1Char('a')), Veilnest::kNameTooLongToHide},
        {"254 bytes in 127 characters", eAcute.repeated(127), Veilnest::kDone},
        {"255 bytes in 128 characters", eAcute.repeated(127) + QLatin1Char('a'), Veilnest::kNameTooLongToHide},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, so earlier files and list lines can't collide with this
        // case's names.
        testsupport::ScratchFolder sub;
        ASSERT_TRUE(WriteFile(sub.FilePath(c.name), "x")) << c.label;
        Veilnest record(itemAt(sub.FilePath(c.name)));
        EXPECT_EQ(record.Hide(), c.result) << c.label;
        const bool hidden = c.result == Veilnest::kDone;
        EXPECT_EQ(exists(sub.FilePath(QLatin1Char('.') + c.name)), hidden) << c.label;
        EXPECT_EQ(exists(sub.FilePath(c.name)), !hidden) << c.label;
        EXPECT_EQ(listed(sub.Path(), QLatin1Char('.') + c.name), hidden) << c.label;
        // The undotted name is never listed, whether the hide went through or was refused.
        EXPECT_FALSE(listed(sub.Path(), c.name)) << c.label;
    }
}

TEST_F(HideShowTest, HideOfADottedNameOnlyAddsAMissingLine) {
    // Dotted but not listed, as a hide killed between the rename and the
    // list's rewrite leaves it: the line is added, the name stays.
    const QByteArray others = "someone else's\n";
    ASSERT_TRUE(WriteFile(Path(".hidden"), others));
    ASSERT_TRUE(WriteFile(Path(".Notes"), "x"));
    Veilnest record(itemAt(Path(".Notes")));
    EXPECT_FALSE(record.FolderVisible()) << "the dot alone counts as hidden";
    // The record reports that its dotted item has no line in the list.
    EXPECT_TRUE(record.LacksHiddenLine());
    EXPECT_EQ(record.Hide(), Veilnest::kDone);
    ExpectHidden(QStringLiteral(".Notes"));
    EXPECT_FALSE(exists(Path("..Notes")));
    // The line is appended after the entries already there, which are kept as they were.
    EXPECT_EQ(ReadFile(Path(".hidden")), others + ".Notes\n");
    EXPECT_FALSE(record.LacksHiddenLine());
    EXPECT_FALSE(record.FolderVisible());
    EXPECT_EQ(record.FolderTitle(), QStringLiteral("Notes"));

    // Listed already: the list is read, and nothing is written.
    const QByteArray listed = ReadFile(Path(".hidden"));
    // Take returns the openings of the folder's list counted since the counter was made or last
    // taken.
    ListOpenings openings(dir.Path());
    ASSERT_TRUE(openings.Usable());
    EXPECT_EQ(record.Hide(), Veilnest::kDone);
    EXPECT_EQ(openings.Take(), 1);
    // A second Hide of an already listed item reads the list once and leaves its bytes unchanged.
    EXPECT_EQ(ReadFile(Path(".hidden")), listed);
    EXPECT_FALSE(exists(Path("..Notes")));

    // Also at the longest name, which hiding a 254-character name makes:
    // it is hidden already, not too long to hide.
    const QString longest = QLatin1Char('.') + QString(254, QLatin1Char('n'));
    ASSERT_TRUE(WriteFile(Path(longest), "x"));
    Veilnest hidden(itemAt(Path(longest)));
    EXPECT_EQ(hidden.Hide(), Veilnest::kDone);
    ExpectHidden(longest);

    // A list that can't take the line: the failure is reported, nothing moves.
    testsupport::ScratchFolder sub;
    testsupport::ScratchFolder elsewhere;
    ASSERT_TRUE(WriteFile(elsewhere.FilePath("list"), others));
    // The sub-folder's .hidden is a link to a file elsewhere. The link's target keeps its bytes,
    // and the dotted item stays.
    ASSERT_TRUE(QFile::link(elsewhere.FilePath("list"), sub.FilePath(".hidden")));
    ASSERT_TRUE(WriteFile(sub.FilePath(".Linked"), "x"));
    Veilnest linked(itemAt(sub.FilePath(".Linked")));
    EXPECT_EQ(linked.Hide(), Veilnest::kNotChangedParentUnlocked);
    EXPECT_TRUE(exists(sub.FilePath(".Linked")));
    EXPECT_EQ(ReadFile(elsewhere.FilePath("list")), others);
}

TEST_F(HideShowTest, HideRefusesWhenTheDottedNameIsTaken) {
    ASSERT_TRUE(WriteFile(Path("Notes"), "visible"));
    ASSERT_TRUE(WriteFile(Path(".Notes"), "hidden"));
    Veilnest record(itemAt(Path("Notes")));
    // Neither file is replaced, and no list is created.
    EXPECT_EQ(record.Hide(), Veilnest::kDotNameExists);
    EXPECT_EQ(ReadFile(Path("Notes")), QByteArray("visible"));
    EXPECT_EQ(ReadFile(Path(".Notes")), QByteArray("hidden"));
    EXPECT_FALSE(exists(Path(".hidden")));
}

TEST_F(HideShowTest, ShowPicksTheFirstFreeNumberedName) {
    const struct {
        int takenUpTo;  // 0: none; 1: "Notes"; n: "Notes" and "Notes 2" … "Notes n"
        const char* shownAs;
    } cases[] = {{0, "Notes"}, {1, "Notes 2"}, {4, "Notes 5"}, {99, "Notes 100"}};
    for (const auto& c : cases) {
        testsupport::ScratchFolder sub;
        ASSERT_TRUE(WriteFile(sub.FilePath(".Notes"), "mine"));
        ASSERT_EQ(plat::HiddenList::Set(sub.Path(), QStringLiteral(".Notes"), true), 0);
        for (int n = 1; n <= c.takenUpTo; ++n) {
            // There is no "Notes 1": the first candidate is the plain name.
            const QString name = n == 1 ? QStringLiteral("Notes") : QStringLiteral("Notes %1").arg(n);
            ASSERT_TRUE(WriteFile(sub.FilePath(name), "theirs"));
        }
        Veilnest record(itemAt(sub.FilePath(".Notes")));
        EXPECT_EQ(record.Show(), Veilnest::kDone) << c.shownAs;
        const QString shown = QString::fromLatin1(c.shownAs);
        EXPECT_EQ(ReadFile(sub.FilePath(shown)), QByteArray("mine")) << c.shownAs;
        EXPECT_FALSE(exists(sub.FilePath(".Notes")));
        // Neither the new name nor the old dotted one is left in the list.
        EXPECT_FALSE(listed(sub.Path(), shown));
        EXPECT_FALSE(listed(sub.Path(), QStringLiteral(".Notes")));
        EXPECT_EQ(record.FolderTitle(), shown);
        EXPECT_TRUE(record.FolderVisible());
    }
}

// Every name taken is a change that did not take: the answer for an unlocked
// folder, and nothing replaced.
TEST_F(HideShowTest, ShowRefusesWhenEveryNumberedNameIsTaken) {
    MakeHidden(QStringLiteral(".Notes"));
    ASSERT_TRUE(WriteFile(Path("Notes"), "theirs"));
    // Together with "Notes" this takes every candidate up to "Notes 100". The check for "Notes
    // 101" below shows the search goes no further.
    for (int n = 2; n <= 100; ++n) ASSERT_TRUE(WriteFile(Path(QStringLiteral("Notes %1").arg(n)), "theirs"));
    Veilnest record(itemAt(Path(".Notes")));

    EXPECT_EQ(record.Show(), Veilnest::kNotChangedParentUnlocked);
    ExpectHidden(QStringLiteral(".Notes"));
    EXPECT_EQ(ReadFile(Path(".Notes")), QByteArray("hidden one"));
    EXPECT_EQ(ReadFile(Path("Notes 100")), QByteArray("theirs"));
    EXPECT_FALSE(exists(Path("Notes 101")));
    EXPECT_FALSE(record.FolderVisible());
}

// "n…" (254 bytes) is taken, and the next candidate, base plus " 2", would be 256 bytes, so Show
// refuses rather than shorten the name.
TEST_F(HideShowTest, ShowRefusesWhenANumberWouldMakeTheNameTooLong) {
    const QString base(254, QLatin1Char('n'));
    MakeHidden(QLatin1Char('.') + base);
    ASSERT_TRUE(WriteFile(Path(base), "theirs"));
    Veilnest record(itemAt(Path(QLatin1Char('.') + base)));
    EXPECT_EQ(record.Show(), Veilnest::kNotChangedParentUnlocked);
    ExpectHidden(QLatin1Char('.') + base);
    EXPECT_EQ(ReadFile(Path(base)), QByteArray("theirs"));
}

TEST_F(HideShowTest, ShowClearsAFlagOnlyHiddenItemAndAcceptsAVisibleOne) {
    MakeHidden(QStringLiteral("Flagged"));
    ASSERT_TRUE(WriteFile(Path("Plain"), "x"));
    // "Flagged" is hidden by its list line alone: no dot.
    Veilnest flagged(itemAt(Path("Flagged")));
    Veilnest plain(itemAt(Path("Plain")));
    // The list line alone makes the record report it hidden.
    EXPECT_FALSE(flagged.FolderVisible());

    // Only the line is removed; the name already has no dot.
    EXPECT_EQ(flagged.Show(), Veilnest::kDone);
    ExpectShown(QStringLiteral("Flagged"));
    EXPECT_TRUE(flagged.FolderVisible());
    // Showing an item that is already visible does nothing and still reports kDone.
    EXPECT_EQ(plain.Show(), Veilnest::kDone);
    ExpectShown(QStringLiteral("Plain"));
}

TEST_F(HideShowTest, AFlagThatCannotBeWrittenLeavesTheItemAsItWas) {
    // A .hidden that is a link is neither read nor written through; on a full
    // disk the rewritten list can't be stored.
    const struct {
        const char* label;
        bool fullDisk;
        bool show;
    } cases[] = {
        {"hide, list is a link", false, false},
        {"show, list is a link", false, true},
        {"hide, full disk", true, false},
        {"show, full disk", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::ScratchFolder sub;
        testsupport::ScratchFolder elsewhere;
        const QString name = QString::fromLatin1(c.show ? ".Notes" : "Notes");
        const QString otherName = QString::fromLatin1(c.show ? "Notes" : ".Notes");
        QByteArray list;
        // About 40 lines of others' entries make the list far larger than the 64-byte file size
        // limit used in the full-disk cases, so a rewritten list can't be stored.
        for (int n = 0; n < 40; ++n) list += "someone else's " + QByteArray::number(n) + '\n';
        if (c.show) list += ".Notes\n";
        ASSERT_TRUE(WriteFile(sub.FilePath(name), "mine"));
        // In the full-disk cases the list is the folder's own .hidden; in the link cases it lives
        // elsewhere, with .hidden a link to it.
        const QString listFile = c.fullDisk ? sub.FilePath(".hidden") : elsewhere.FilePath("list");
        ASSERT_TRUE(WriteFile(listFile, list));
        if (!c.fullDisk) {
            ASSERT_TRUE(QFile::link(listFile, sub.FilePath(".hidden")));
        }
        Veilnest record(itemAt(sub.FilePath(name)));
        ASSERT_EQ(record.FolderVisible(), !c.show);

        // Checks are counted in ChildChecks and returned, so the same lambda can run directly or
        // through RunWithFileSizeLimit, whose result is compared with 0.
        const auto attempt = [&] {
            fstest::ChildChecks check;
            check((c.show ? record.Show() : record.Hide()) == Veilnest::kNotChangedParentUnlocked, "refused as 10");
            check(record.FolderVisible() == !c.show, "the record keeps its state");
            check(record.FolderTitle() == QStringLiteral("Notes"), "the record keeps its title");
            return check.failures;
        };
        EXPECT_EQ(c.fullDisk ? fstest::RunWithFileSizeLimit(64, attempt) : attempt(), 0);
        EXPECT_EQ(ReadFile(sub.FilePath(name)), QByteArray("mine"));
        EXPECT_FALSE(exists(sub.FilePath(otherName)));
        // The list is byte-for-byte as before, so no partial rewrite was left.
        EXPECT_EQ(ReadFile(listFile), list);
    }
}

TEST_F(HideShowTest, ANameWithALineBreakIsRefusedBeforeAnythingChanges) {
    // A .hidden list holds one name a line: such a name could never be flagged.
    const QString name = QStringLiteral("two\nlines");
    ASSERT_TRUE(WriteFile(Path(name), "x"));
    Veilnest record(itemAt(Path(name)));
    // No rename and no .hidden file: the refusal comes before any change.
    EXPECT_EQ(record.Hide(), Veilnest::kNameHoldsLineBreak);
    EXPECT_TRUE(exists(Path(name)));
    EXPECT_FALSE(exists(Path(QLatin1Char('.') + name)));
    EXPECT_FALSE(exists(Path(".hidden")));
    EXPECT_TRUE(record.FolderVisible());

    // Showing one that is hidden by its dot needs no line: it works.
    ASSERT_TRUE(WriteFile(Path(".dotted\nname"), "x"));
    Veilnest dotted(itemAt(Path(".dotted\nname")));
    EXPECT_EQ(dotted.Show(), Veilnest::kDone);
    EXPECT_TRUE(exists(Path("dotted\nname")));
}

// A file with the raw bytes sits next to one with the U+FFFD look-alike. A record built from the
// decoded path would name the look-alike, so both must be left untouched.
TEST_F(HideShowTest, ANameThatIsntUtf8IsNeverActedOn) {
    // "\xff" reads as U+FFFD, so the record's path names its look-alike.
    const QByteArray bad = "bad\xff";
    const QByteArray lookAlike = "bad\xef\xbf\xbd";
    for (const bool show : {false, true}) {
        SCOPED_TRACE(show ? "show" : "hide");
        testsupport::ScratchFolder sub;
        // Declared after sub, so it runs at the end of each pass before sub is destroyed.
        const auto cleanup = qScopeGuard([&] { fstest::RenameNonUtf8Names(sub.Path()); });
        const QByteArray prefix = show ? "." : "";
        const QByteArray list = show ? prefix + lookAlike + '\n' : QByteArray();
        ASSERT_TRUE(fstest::WriteFileNamed(sub.Path(), prefix + bad, "bytes"));
        ASSERT_TRUE(fstest::WriteFileNamed(sub.Path(), prefix + lookAlike, "text"));
        if (show) {
            ASSERT_TRUE(fstest::WriteFileNamed(sub.Path(), ".hidden", list));
        }
        const auto entries = [&] {
            return QDir(sub.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size();
        };
        const qsizetype entriesBefore = entries();

        // decodeName turns the 0xFF byte into U+FFFD, giving the path of the look-alike file.
        Veilnest record(itemAt(sub.FilePath(QFile::decodeName(prefix + bad))));
        EXPECT_EQ(show ? record.Show() : record.Hide(), Veilnest::kNameNotText);
        EXPECT_EQ(fstest::ReadFileNamed(sub.Path(), prefix + bad), QByteArray("bytes"));
        EXPECT_EQ(fstest::ReadFileNamed(sub.Path(), prefix + lookAlike), QByteArray("text"));
        // The same number of entries means nothing was renamed or created.
        EXPECT_EQ(entries(), entriesBefore);
        EXPECT_EQ(fstest::ReadFileNamed(sub.Path(), ".hidden"), list);
    }
}

TEST_F(HideShowTest, RootLevelItemsAreRefusedBeforeAnythingIsTouched) {
    // Captures the root list's state before the calls, so the check afterwards compares against
    // it.
    const QByteArray rootListBefore = ReadFile(QStringLiteral("/.hidden"));
    const bool rootListExisted = exists(QStringLiteral("/.hidden"));
    ASSERT_TRUE(QFileInfo(QStringLiteral("/tmp")).isDir());
    // The dotted name must be free; otherwise a refusal for that reason could pass for the
    // root-level one.
    ASSERT_FALSE(exists(QStringLiteral("/.tmp")));

    Veilnest record(itemAt(QStringLiteral("/tmp")));
    EXPECT_EQ(record.Hide(), Veilnest::kRootLevel);
    EXPECT_EQ(record.Show(), Veilnest::kRootLevel);

    EXPECT_TRUE(QFileInfo(QStringLiteral("/tmp")).isDir());
    EXPECT_FALSE(exists(QStringLiteral("/.tmp")));
    EXPECT_EQ(exists(QStringLiteral("/.hidden")), rootListExisted);
    EXPECT_EQ(ReadFile(QStringLiteral("/.hidden")), rootListBefore);
}

TEST_F(HideShowTest, MissingItemGivesOne) {
    ASSERT_TRUE(WriteFile(Path("Gone"), "x"));
    Veilnest record(itemAt(Path("Gone")));
    // The record is made while the file exists and checked after it is removed, so it still names
    // an item.
    ASSERT_TRUE(QFile::remove(Path("Gone")));
    EXPECT_EQ(record.Hide(), Veilnest::kNoItem);
    EXPECT_EQ(record.Show(), Veilnest::kNoItem);
}

// Missing items are looked for only now and then, which spares the many
// calls of drawing a search each time; one item gone from disk must not keep
// a hide or a show of another record from finding its item, as a pass over
// the list at quit meets them one after the other.
TEST_F(HideShowTest, AnItemGoneElsewhereDoesNotKeepAHideOrShowFromFindingItsItem) {
    ASSERT_TRUE(QDir().mkdir(Path("Notes")));
    MakeHidden(QStringLiteral(".Diary"));
    ASSERT_TRUE(WriteFile(Path("Gone"), "x"));
    Veilnest gone(itemAt(Path("Gone")));
    ASSERT_TRUE(QFile::remove(Path("Gone")));
    // As the catalog loads them: the alias record, no item yet.
    const auto loaded = [&](const char* name, bool visible) {
        // Built as the catalog loads records: no item, only an alias record, folder path, title
        // and visibility.
        auto record = std::make_unique<Veilnest>(nullptr);
        record->FolderAliasRecord = plat::AliasRecord::Create(Path(name));
        record->FolderPath = dir.Path();
        // The title drops one leading dot: ".Diary" gives "Diary".
        record->SetFolderTitle(QString::fromLatin1(name).remove(0, name[0] == '.' ? 1 : 0));
        record->SetFolderVisible(visible);
        return record;
    };
    const auto notes = loaded("Notes", true);
    const auto diary = loaded(".Diary", false);
    // Asks the gone record for its item several times. Each answer is either null or an item that
    // doesn't exist.
    for (int call = 0; call < 3; ++call) {
        const fw::FolderItemPtr f = gone.Folder();
        EXPECT_TRUE(!f || !f->Exists());
    }
    EXPECT_EQ(gone.Hide(), Veilnest::kNoItem);
    // Hiding another record's item still works after the gone record's lookups.
    EXPECT_EQ(notes->Hide(), Veilnest::kDone);
    ExpectHidden(QStringLiteral(".Notes"));
    EXPECT_EQ(gone.Show(), Veilnest::kNoItem);
    EXPECT_EQ(diary->Show(), Veilnest::kDone);
    ExpectShown(QStringLiteral("Diary"));
}

TEST_F(HideShowTest, FolderHoldingTheProgramIsNotHidden) {
    ASSERT_TRUE(QDir().mkpath(Path("Tools/bin")));
    // For this scope the program's path is Tools/bin/veilnest, so Tools counts as holding the
    // program.
    const FoldersManagement::ExecutablePathOverride program(Path("Tools/bin/veilnest"));
    Veilnest record(itemAt(Path("Tools")));
    EXPECT_EQ(record.Hide(), Veilnest::kHoldsApplication);
    EXPECT_TRUE(exists(Path("Tools")));
    // The refusal leaves Tools unlisted as well as in place.
    EXPECT_FALSE(listed(dir.Path(), QStringLiteral("Tools")));
}

TEST_F(HideShowTest, LockedItemsAreRefused) {
    MakeHidden(QStringLiteral(".Locked"));
    ASSERT_TRUE(QDir().mkpath(Path("Tools/bin")));
    fstest::ImmutableGuard hiddenLock(Path(".Locked"));
    fstest::ImmutableGuard folderLock(Path("Tools"));
    // Without the immutable flag there is nothing to test, so the test is skipped.
    if (!hiddenLock.Set() || !folderLock.Set()) GTEST_SKIP() << fstest::kNoImmutableMessage;
    // The lock is tested before the folder holding the program.
    const FoldersManagement::ExecutablePathOverride program(Path("Tools/bin/veilnest"));

    Veilnest hidden(itemAt(Path(".Locked")));
    Veilnest folder(itemAt(Path("Tools")));
    EXPECT_EQ(hidden.Show(), Veilnest::kLocked);
    // Tools is locked and also holds the program, and kLocked comes back, so the lock is checked
    // first.
    EXPECT_EQ(folder.Hide(), Veilnest::kLocked);
    ExpectHidden(QStringLiteral(".Locked"));
    ExpectShown(QStringLiteral("Tools"));
}

TEST_F(HideShowTest, AccessRightsAreTestedForTheEffectiveUser) {
    if (!fstest::IsRoot()) GTEST_SKIP() << "needs root to prepare owners and drop to an unprivileged user";
    // The scratch folder must be searchable for the unprivileged user to reach the files inside.
    fstest::SearchableForOthers reach(dir.Path());
    if (!reach.Usable()) GTEST_SKIP() << "the temporary folder can't be made reachable for another user";
    const auto chownTo = [](const QString& path, uid_t uid) {
        return ::chown(fstest::native(path).constData(), uid, fstest::kNoGroup) == 0;
    };
    // theirs/: a folder the unprivileged user may not write; mine/: one they own.
    ASSERT_TRUE(QDir().mkdir(Path("theirs")) && QDir().mkdir(Path("mine")));
    ASSERT_TRUE(chownTo(Path("mine"), fstest::kNobody));
    ASSERT_TRUE(WriteFile(Path("theirs/Notes"), "x") && chownTo(Path("theirs/Notes"), fstest::kNobody));
    ASSERT_TRUE(WriteFile(Path("theirs/.Shown"), "x") && chownTo(Path("theirs/.Shown"), fstest::kNobody));
    // root owns this file and nobody owns the folder, so nobody can write the folder but not the
    // item.
    ASSERT_TRUE(WriteFile(Path("mine/RootsFile"), "x"));  // owned by root, mode 0644
    ASSERT_TRUE(WriteFile(Path("mine/Own"), "x") && chownTo(Path("mine/Own"), fstest::kNobody));
    // The guard is made before the file is written, and the flag is set after.
    fstest::ImmutableGuard lock(Path("theirs/Locked"));
    ASSERT_TRUE(WriteFile(Path("theirs/Locked"), "x"));
    const bool lockSet = lock.Set();

    // A negative result means the block could not run as the unprivileged user; otherwise it is
    // the number of failed checks.
    const int failures = fstest::RunAsNobody([&] {
        fstest::ChildChecks check;
        Veilnest notes(itemAt(Path("theirs/Notes")));
        Veilnest shown(itemAt(Path("theirs/.Shown")));
        Veilnest rootsFile(itemAt(Path("mine/RootsFile")));
        Veilnest own(itemAt(Path("mine/Own")));
        check(notes.Hide() == Veilnest::kAccessDenied, "folder not writable: hide refused");
        check(shown.Show() == Veilnest::kAccessDenied, "folder not writable: show refused");
        // A writable folder is not enough: the item itself must be writable too.
        check(rootsFile.Hide() == Veilnest::kAccessDenied, "item not writable: hide refused");
        check(own.Hide() == Veilnest::kDone, "own item in own folder: hidden");
        if (lockSet) {
            Veilnest locked(itemAt(Path("theirs/Locked")));
            check(locked.Hide() == Veilnest::kLocked, "lock tested before access");
        }
        return check.failures;
    });
    ASSERT_GE(failures, 0) << "could not run as an unprivileged user";
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(exists(Path("theirs/Notes")) && exists(Path("theirs/.Shown")) && exists(Path("mine/RootsFile")));
    // Hides refused for access rights leave no list behind in theirs/.
    EXPECT_FALSE(exists(Path("theirs/.hidden")));
    // The one allowed hide renamed the item and listed its dotted name in the user's folder.
    EXPECT_TRUE(exists(Path("mine/.Own")) && listed(Path("mine"), QStringLiteral(".Own")));
    EXPECT_FALSE(listed(Path("mine"), QStringLiteral("RootsFile")));
}

TEST_F(HideShowTest, AHideOrAShowReadsTheFolderListOnce) {
    // Another item already listed, so the list is there to be read from the start.
    MakeHidden(QStringLiteral(".Other"));
    ASSERT_TRUE(WriteFile(Path("Notes"), "x"));
    ASSERT_TRUE(QDir().mkdir(Path("Folder")));
    Veilnest file(itemAt(Path("Notes")));
    Veilnest folder(itemAt(Path("Folder")));
    ListOpenings openings(dir.Path());
    ASSERT_TRUE(openings.Usable());

    const struct {
        const char* label;
        std::function<qint32()> change;
    } cases[] = {
        {"hide a file", [&] { return file.Hide(); }},
        {"show it", [&] { return file.Show(); }},
        {"hide a folder", [&] { return folder.Hide(); }},
        {"show it", [&] { return folder.Show(); }},
    };
    for (const auto& c : cases) {
        // Discards the openings counted by the previous case.
        openings.Take();
        EXPECT_EQ(c.change(), Veilnest::kDone) << c.label;
        // Exactly one read of the list for each hide or show, for a file and for a folder.
        EXPECT_EQ(openings.Take(), 1) << c.label;
    }
    ExpectShown(QStringLiteral("Notes"));
    ExpectShown(QStringLiteral("Folder"));
    ExpectHidden(QStringLiteral(".Other"));
}
