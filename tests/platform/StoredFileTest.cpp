/*
 * Checks plat::StoredFile, which replaces a file by writing a temporary beside it and renaming it
 * over the target. The temporary's name is a dot, the target's name, a dot and six letters or
 * digits. Replace keeps the old file's owner and mode unless bits are given, refuses a link at the
 * target with ELOOP, and on failure, or when a Replacement is dropped, leaves the old file alone
 * with nothing beside it. RemoveLeftoverTemporaries clears the temporaries of killed saves, but
 * only unlocked plain files of the same user with exactly that form of name.
 */
#include "platform/StoredFile.h"

#include "support/FileSystemTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StoredFile = plat::StoredFile;
using fstest::native;
using fstest::WriteFile;

namespace {

class StoredFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return mDir.FilePath(name); }
    // The target as native bytes, the form the StoredFile calls take.
    QByteArray Target() const { return native(Path(QStringLiteral("list"))); }
    // Sorted, and with hidden and system entries, so dot-named files, links and FIFOs are all
    // counted.
    QStringList Entries() const {
        QStringList names = QDir(mDir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    testsupport::ScratchFolder mDir;
};

TEST_F(StoredFileTest, OnlyDeadTemporaryFilesOfTheSameTargetAreRemoved) {
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("list")), "the list\n"));
    // Both names have the exact leftover form and no lock, so both must go.
    ASSERT_TRUE(WriteFile(Path(QStringLiteral(".list.Ab12Cd")), "left by a killed save"));
    ASSERT_TRUE(WriteFile(Path(QStringLiteral(".list.zzzzzz")), "left by another killed save"));

    QStringList kept;
    const auto keepFile = [&](const QString& name) {
        ASSERT_TRUE(WriteFile(Path(name), "not a leftover"));
        kept << name;
    };
    keepFile(QStringLiteral("notes"));
    keepFile(QStringLiteral(".list.Ab12C"));     // one letter short
    keepFile(QStringLiteral(".list.Ab12Cde"));   // one letter long
    keepFile(QStringLiteral(".list.Ab-2Cd"));    // not a letter or digit
    keepFile(QStringLiteral(".list.Ab12Cd.bak"));
    keepFile(QStringLiteral("list.Ab12Cd"));     // another writer's form
    keepFile(QStringLiteral(".other.Ab12Cd"));   // another target's
    // A link, a folder and a FIFO with a leftover's name are all kept: only plain files are
    // removed.
    ASSERT_EQ(::symlink("notes", native(Path(QStringLiteral(".list.Link00"))).constData()), 0);
    kept << QStringLiteral(".list.Link00");
    ASSERT_TRUE(QDir().mkdir(Path(QStringLiteral(".list.Fold00"))));
    kept << QStringLiteral(".list.Fold00");
    ASSERT_TRUE(fstest::MakeNonFile(fstest::NonFile::Fifo, Path(QStringLiteral(".list.Fifo00"))));
    kept << QStringLiteral(".list.Fifo00");

    // A save that is still running holds its file locked.
    keepFile(QStringLiteral(".list.Live00"));
    const int live = ::open(native(Path(QStringLiteral(".list.Live00"))).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    // The exclusive flock is what marks the file as a save still in progress.
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    // Another user's file is not ours to remove, whatever its name.
    if (fstest::IsRoot()) {
        keepFile(QStringLiteral(".list.Other0"));
        // If the handover fails, the file is still ours and will be removed, so it comes off the
        // expected list.
        if (!fstest::GiveToNobody(Path(QStringLiteral(".list.Other0")))) kept.removeLast();
    }

    // Watches the FIFO so the check below can tell that it was never opened and blocked on.
    fstest::FifoWatch watch(Path(QStringLiteral(".list.Fifo00")));
    StoredFile::RemoveLeftoverTemporaries(Target());
    ::close(live);

    kept << QStringLiteral("list");
    kept.sort();
    EXPECT_EQ(Entries(), kept);
    EXPECT_EQ(watch.Waiters(), 0) << "the FIFO was opened";
    EXPECT_EQ(fstest::ReadFile(Path(QStringLiteral("list"))), "the list\n");

    // Qt's temporary form is the target name, a dot and six characters, with no leading dot; such
    // files are removed only by this call.
    StoredFile::RemoveLeftoverQtTemporaries(Target());
    kept.removeAll(QStringLiteral("list.Ab12Cd"));
    EXPECT_EQ(Entries(), kept) << "Qt's form goes only when asked for";
}

TEST_F(StoredFileTest, ATemporaryFileIsNoLeftoverUntilItsSaveEnds) {
    QByteArray temporary;
    int error = 0;
    const int fd = StoredFile::CreateTemporaryBeside(Target(), 0600, temporary, error);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(temporary.startsWith(native(Path(QStringLiteral(".list.")))));
    // The same length as the six-character leftover form, so it is a name the cleaner would match.
    EXPECT_EQ(temporary.size(), native(Path(QStringLiteral(".list.Ab12Cd"))).size());

    // While its descriptor is open, the temporary counts as a live save and must stay.
    StoredFile::RemoveLeftoverTemporaries(Target());
    EXPECT_TRUE(QFile::exists(QFile::decodeName(temporary))) << "a live save's file was removed";

    ::close(fd);  // as a killed save's is
    StoredFile::RemoveLeftoverTemporaries(Target());
    EXPECT_FALSE(QFile::exists(QFile::decodeName(temporary)));
}

}  // namespace

namespace {

mode_t ModeOf(const QByteArray& path) {
    struct stat st {};
    // Uses lstat, so a link's own bits are read and not its target's; gives 0 when the path is
    // missing.
    return ::lstat(path.constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST_F(StoredFileTest, AReplacementKeepsOwnerAndModeOrTakesTheGivenOnes) {
    // A fixed 022 umask makes the last case predictable: a new file with no given bits comes out
    // 0644, which is 0666 with 022 taken off.
    const mode_t umaskBefore = ::umask(022);
    const struct {
        const char* label;
        bool existing;
        StoredFile::Modes modes;
        mode_t expected;
    } cases[] = {
        {"an old file keeps its bits", true, {.newFile = 0600, .always = std::nullopt}, 0640},
        {"bits given for every file", true, {.newFile = std::nullopt, .always = 0600}, 0600},
        {"a new file with bits of its own", false, {.newFile = 0600, .always = std::nullopt}, 0600},
        {"a new file like any other of the user's", false, {.newFile = std::nullopt, .always = std::nullopt}, 0644},
    };
    // Each case starts from no file, or from an old 0640 file given to nobody where possible.
    // newFile applies only when no file was there; always applies either way.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ::unlink(Target().constData());
        bool otherOwner = false;
        if (c.existing) {
            ASSERT_TRUE(WriteFile(Path(QStringLiteral("list")), "old"));
            ASSERT_EQ(::chmod(Target().constData(), 0640), 0);
            otherOwner = fstest::GiveToNobody(Path(QStringLiteral("list")));
        }
        EXPECT_EQ(StoredFile::Replace(Target(), "new", c.modes), 0);
        EXPECT_EQ(fstest::ReadFile(Path(QStringLiteral("list"))), "new");
        EXPECT_EQ(ModeOf(Target()), c.expected);
        struct stat st {};
        ASSERT_EQ(::stat(Target().constData(), &st), 0);
        // The old owner must survive the rename, and a new file belongs to the running user.
        EXPECT_EQ(st.st_uid, otherOwner ? fstest::kNobody : ::geteuid());
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("list")}) << "nothing left beside it";
    }
    ::umask(umaskBefore);
}

TEST_F(StoredFileTest, ALinkAtTheTargetIsRefusedAndNotFollowed) {
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("elsewhere")), "the linked file"));
    ASSERT_EQ(::chmod(native(Path(QStringLiteral("elsewhere"))).constData(), 0640), 0);
    // A link to an existing file and a dangling link are both refused with ELOOP; the link is left
    // as it was and its target untouched.
    for (const char* to : {"elsewhere", "nowhere"}) {
        SCOPED_TRACE(to);
        ::unlink(Target().constData());
        ASSERT_EQ(::symlink(to, Target().constData()), 0);
        EXPECT_EQ(StoredFile::Replace(Target(), "new", {.newFile = std::nullopt, .always = 0600}), ELOOP);
        EXPECT_EQ(fstest::KindAt(Path(QStringLiteral("list"))), mode_t(S_IFLNK));
        EXPECT_EQ(fstest::ReadFile(Path(QStringLiteral("elsewhere"))), "the linked file");
        EXPECT_EQ(ModeOf(native(Path(QStringLiteral("elsewhere")))), mode_t(0640));
        EXPECT_EQ(Entries(), QStringList({QStringLiteral("elsewhere"), QStringLiteral("list")}))
            << "nothing made beside it or where it points";
    }
}

TEST_F(StoredFileTest, AFailedOrDroppedReplacementLeavesTheOldFileAndNothingElse) {
    const QByteArray old(100, 'o');
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("list")), old));
    // A full disk: the new bytes don't fit.
    const int failures = fstest::RunWithFileSizeLimit(512, [&] {
        fstest::ChildChecks check;
        check(StoredFile::Replace(Target(), QByteArray(4096, 'n')) == EFBIG, "the write reports the full disk");
        return check.failures;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(fstest::ReadFile(Path(QStringLiteral("list"))), old);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("list")});

    {
        // A Replacement destroyed without being finished must remove its temporary and leave the
        // old 100 bytes.
        StoredFile::Replacement dropped(Target());
        ASSERT_EQ(dropped.Error(), 0);
        ASSERT_EQ(dropped.Write("half of it"), 0);
        EXPECT_EQ(Entries().size(), 2) << "the new file is written beside the old one";
    }
    EXPECT_EQ(fstest::ReadFile(Path(QStringLiteral("list"))), old);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("list")});
}

}  // namespace
