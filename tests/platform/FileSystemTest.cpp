/*
 * Checks the plat file-system calls against the real kernel, each test in a scratch folder of its
 * own: object identity through hard and symbolic links, renaming that never replaces an existing
 * item, the immutable attribute, access checks made as an unprivileged user, and birth times.
 * Every test builds its items with the fstest helpers or raw POSIX calls, then compares plat's
 * answers with what the kernel must hold for them. Where the machine can't give root, user 65534,
 * the immutable flag or a birth time, the test skips rather than fails.
 */
#include "platform/FileSystem.h"
#include "support/FileSystemTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using fstest::ReadFile;
using fstest::WriteFile;

namespace {

// QFile::encodeName gives the local 8-bit bytes that POSIX calls take; the callers use constData()
// of the temporary within one full expression, so the buffer lives long enough.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

}  // namespace

TEST(FileSystemIdentity, HardLinksAreOneObjectCopiesAreNot) {
    testsupport::ScratchFolder dir;
    const QString a = dir.FilePath("a"), link = dir.FilePath("link"), copy = dir.FilePath("copy");
    ASSERT_TRUE(WriteFile(a, "same"));
    // link(2) makes a second name for the same inode, while QFile::copy makes a new object with
    // equal bytes, so the content alone can't tell these two apart.
    ASSERT_EQ(::link(native(a).constData(), native(link).constData()), 0);
    ASSERT_TRUE(QFile::copy(a, copy));

    EXPECT_TRUE(plat::SameObject(a, link));
    EXPECT_FALSE(plat::SameObject(a, copy));
    // An extra slash and a "." name the same file, so identity must not hang on how a path is
    // spelled.
    EXPECT_TRUE(plat::SameObject(a, dir.Path() + "//./a"));
    EXPECT_FALSE(plat::SameObject(a, dir.FilePath("missing")));
    // A missing path has no identity, so even two equal missing paths are not one object; a plain
    // string compare would say they are.
    EXPECT_FALSE(plat::SameObject(dir.FilePath("missing"), dir.FilePath("missing")));
    EXPECT_FALSE(plat::IdentityOf(dir.FilePath("missing")).has_value());
}

TEST(FileSystemIdentity, SymbolicLinksFollowedOnlyWhenAsked) {
    testsupport::ScratchFolder dir;
    const QString target = dir.FilePath("target"), link = dir.FilePath("link"), dangling = dir.FilePath("dangling");
    ASSERT_TRUE(QDir().mkdir(target));
    // The target "target" is relative, so it resolves against the link's own folder and not the
    // working directory.
    ASSERT_EQ(::symlink("target", native(link).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", native(dangling).constData()), 0);

    EXPECT_TRUE(plat::SameObject(link, target));
    // With following turned off, the link itself is compared, and it is an object apart from its
    // folder.
    EXPECT_FALSE(plat::SameObject(link, target, false));
    EXPECT_TRUE(plat::SameObject(link, link, false));
    // Following a dangling link fails because nothing lies at "nowhere", yet the link itself
    // exists and has an identity when not followed.
    EXPECT_FALSE(plat::IdentityOf(dangling).has_value());
    EXPECT_TRUE(plat::IdentityOf(dangling, false).has_value());
}

TEST(FileSystemRename, NeverReplacesAndKeepsBothItems) {
    struct Case {
        const char* label;
        bool sourceIsFolder;
        // The kind of item already at the destination before the rename.
        enum { None, File, EmptyFolder, FullFolder } target;
        // The errno value RenameNoReplace must return, 0 for success.
        int expected;
    };
    const Case cases[] = {
        {"file to a free name", false, Case::None, 0},
        {"folder to a free name", true, Case::None, 0},
        {"file onto a file", false, Case::File, EEXIST},
        {"file onto an empty folder", false, Case::EmptyFolder, EEXIST},
        {"folder onto a file", true, Case::File, EEXIST},
        // rename(2) itself would replace an empty folder without a word.
        {"folder onto an empty folder", true, Case::EmptyFolder, EEXIST},
        {"folder onto a folder with content", true, Case::FullFolder, EEXIST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a fresh folder, so no case sees items left by the one before.
        testsupport::ScratchFolder dir;
        const QString from = dir.FilePath("from"), to = dir.FilePath("to");
        if (c.sourceIsFolder) {
            ASSERT_TRUE(QDir().mkdir(from));
            ASSERT_TRUE(WriteFile(from + "/inside", "source"));
        } else {
            ASSERT_TRUE(WriteFile(from, "source"));
        }
        if (c.target == Case::File) {
            ASSERT_TRUE(WriteFile(to, "target"));
        }
        if (c.target == Case::EmptyFolder || c.target == Case::FullFolder) {
            ASSERT_TRUE(QDir().mkdir(to));
        }
        if (c.target == Case::FullFolder) {
            ASSERT_TRUE(WriteFile(to + "/kept", "target"));
        }

        EXPECT_EQ(plat::RenameNoReplace(from, to), c.expected);
        // A folder's move is checked through its "inside" file, so the same reads work for files
        // and folders.
        const QString sourceFile = c.sourceIsFolder ? "/inside" : "";
        if (c.expected == 0) {
            EXPECT_FALSE(QFileInfo::exists(from));
            EXPECT_EQ(ReadFile(to + sourceFile), "source");
        } else {
            // A refused rename leaves both sides as they were; for "folder onto an empty folder",
            // from/inside still reads "source" and `to` stays empty.
            EXPECT_EQ(ReadFile(from + sourceFile), "source");
            if (c.target == Case::File) {
                EXPECT_EQ(ReadFile(to), "target");
            } else if (c.target == Case::EmptyFolder) {
                EXPECT_TRUE(QDir(to).isEmpty());
            } else {
                EXPECT_EQ(ReadFile(to + "/kept"), "target");
            }
        }
    }
}

TEST(FileSystemRename, ReportsErrorsOfTheSystem) {
    testsupport::ScratchFolder dir;
    ASSERT_TRUE(QDir().mkdir(dir.FilePath("folder")));
    ASSERT_TRUE(WriteFile(dir.FilePath("file"), "x"));
    EXPECT_EQ(plat::RenameNoReplace(dir.FilePath("missing"), dir.FilePath("other")), ENOENT);
    // Moving a folder into itself is refused by the kernel with EINVAL.
    EXPECT_EQ(plat::RenameNoReplace(dir.FilePath("folder"), dir.FilePath("folder/inner")), EINVAL);
    // A rename onto its own name counts as an existing destination, where rename(2) alone would
    // succeed and do nothing.
    EXPECT_EQ(plat::RenameNoReplace(dir.FilePath("file"), dir.FilePath("file")), EEXIST);

    // NAME_MAX is 255 bytes: the longest name renames, one byte more doesn't.
    const QString longest(255, QLatin1Char('n'));
    // The name is ASCII, one byte per character, so it is exactly 255 bytes long.
    EXPECT_EQ(plat::RenameNoReplace(dir.FilePath("file"), dir.FilePath(longest)), 0);
    EXPECT_EQ(plat::RenameNoReplace(dir.FilePath(longest), dir.FilePath(longest + "n")), ENAMETOOLONG);
    // The failed rename to 256 bytes left the source in place.
    EXPECT_TRUE(QFileInfo::exists(dir.FilePath(longest)));
}

TEST(FileSystemImmutable, SetAndClearOnFilesAndFolders) {
    testsupport::ScratchFolder dir;
    const QString file = dir.FilePath("file"), folder = dir.FilePath("folder");
    ASSERT_TRUE(WriteFile(file, "x"));
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString& path : {file, folder}) {
        SCOPED_TRACE(path.toStdString());
        // The guard clears the attribute at the end of each pass, even when a check fails, so the
        // scratch folder can be removed.
        fstest::ImmutableGuard guard(path);
        EXPECT_FALSE(plat::IsImmutable(path));
        // GTEST_SKIP leaves the whole test, not only this pass; the guard's destructor still runs.
        if (!guard.Set()) GTEST_SKIP() << fstest::kNoImmutableMessage;
        EXPECT_TRUE(plat::IsImmutable(path));
        // The kernel refuses to rename an immutable item with EPERM.
        EXPECT_EQ(plat::RenameNoReplace(path, path + "-renamed"), EPERM);
        EXPECT_EQ(plat::SetImmutable(path, true), 0) << "setting twice is no error";
        EXPECT_EQ(plat::SetImmutable(path, false), 0);
        EXPECT_FALSE(plat::IsImmutable(path));
        EXPECT_EQ(plat::SetImmutable(path, false), 0) << "clearing twice is no error";
    }
}

TEST(FileSystemImmutable, LinksAndSpecialFilesAreNeverOpened) {
    testsupport::ScratchFolder dir;
    const QString target = dir.FilePath("target"), link = dir.FilePath("link"), fifo = dir.FilePath("fifo");
    ASSERT_TRUE(WriteFile(target, "x"));
    ASSERT_EQ(::symlink("target", native(link).constData()), 0);
    ASSERT_EQ(::mkfifo(native(fifo).constData(), 0600), 0);
    fstest::ImmutableGuard guard(target);
    const bool targetLocked = guard.Set();

    // A link is not its target: it reads as not locked and can't be locked.
    EXPECT_FALSE(plat::IsImmutable(link));
    // Setting the attribute on a link is refused rather than passed through to its target.
    EXPECT_EQ(plat::SetImmutable(link, true), EOPNOTSUPP);
    EXPECT_EQ(plat::IsImmutable(target), targetLocked);
    // A FIFO would block an open; it is answered without one.
    EXPECT_FALSE(plat::IsImmutable(fifo));
    // Clearing on a FIFO succeeds because there is nothing to clear, but setting it is refused.
    EXPECT_EQ(plat::SetImmutable(fifo, false), 0);
    EXPECT_EQ(plat::SetImmutable(fifo, true), EOPNOTSUPP);
    EXPECT_FALSE(plat::IsImmutable(dir.FilePath("missing")));
    // A missing path reads as not locked, while trying to lock it reports ENOENT.
    EXPECT_EQ(plat::SetImmutable(dir.FilePath("missing"), true), ENOENT);
}

TEST(FileSystemAccess, AnUnprivilegedUserGetsOnlyItsRights) {
    if (!fstest::IsRoot()) GTEST_SKIP() << fstest::kNoNobodyMessage;
    testsupport::ScratchFolder dir;
    const QString mine = dir.FilePath("mine"), rootsReadable = dir.FilePath("roots-readable"),
                  rootsPrivate = dir.FilePath("roots-private"), rootsFolder = dir.FilePath("roots-folder"),
                  myFolder = dir.FilePath("my-folder");
    for (const QString& f : {mine, rootsReadable, rootsPrivate}) ASSERT_TRUE(WriteFile(f, "x"));
    ASSERT_TRUE(QDir().mkdir(rootsFolder));
    ASSERT_TRUE(QDir().mkdir(myFolder));
    // Only the owned items go to user 65534; the three "roots" items stay with root.
    if (!fstest::GiveToNobody(mine) || !fstest::GiveToNobody(myFolder)) GTEST_SKIP() << fstest::kNoNobodyMessage;
    ASSERT_EQ(::chmod(native(mine).constData(), 0600), 0);
    ASSERT_EQ(::chmod(native(myFolder).constData(), 0700), 0);
    ASSERT_EQ(::chmod(native(rootsReadable).constData(), 0644), 0);
    ASSERT_EQ(::chmod(native(rootsPrivate).constData(), 0600), 0);
    ASSERT_EQ(::chmod(native(rootsFolder).constData(), 0755), 0);
    // Keeps every folder from the test base down searchable by others until the test ends, then
    // puts their modes back.
    fstest::SearchableForOthers reach(dir.Path());
    if (!reach.Usable()) GTEST_SKIP() << "a folder above the temporary folder isn't searchable by others";

    // The body runs in a forked child as user 65534; its failure count comes back as the exit
    // status, and -1 for a child that died fails the EXPECT below.
    const int failures = fstest::RunAsNobody([&] {
        fstest::ChildChecks check;
        check(plat::HasAccess(mine, R_OK | W_OK), "own file readable and writable");
        check(plat::HasAccess(rootsReadable, R_OK), "root's 0644 file readable");
        check(!plat::HasAccess(rootsReadable, W_OK), "root's 0644 file not writable");
        check(!plat::HasAccess(rootsPrivate, R_OK), "root's 0600 file not readable");
        check(plat::HasAccess(rootsFolder, X_OK), "root's 0755 folder searchable");
        // Both rights are needed at once; 0755 grants others only read and search, so W_OK | X_OK
        // is refused although X_OK alone passes.
        check(!plat::HasAccess(rootsFolder, W_OK | X_OK), "root's 0755 folder not changeable");
        check(plat::HasAccess(myFolder, W_OK | X_OK), "own folder changeable");
        return check.failures;
    });
    if (failures == fstest::kCouldNotDrop) GTEST_SKIP() << fstest::kNoNobodyMessage;
    EXPECT_EQ(failures, 0);
}

TEST(FileSystemAccess, AsksWithTheEffectiveUser) {
    if (!fstest::IsRoot()) GTEST_SKIP() << fstest::kNoNobodyMessage;
    testsupport::ScratchFolder dir;
    const QString rootsPrivate = dir.FilePath("roots-private");
    ASSERT_TRUE(WriteFile(rootsPrivate, "x"));
    ASSERT_EQ(::chmod(native(rootsPrivate).constData(), 0600), 0);
    fstest::SearchableForOthers reach(dir.Path());
    if (!reach.Usable()) GTEST_SKIP() << "a folder above the temporary folder isn't searchable by others";

    // The real user stays root; access(2) without AT_EACCESS would say yes.
    const int failures = fstest::RunAsNobody(
        [&] {
            fstest::ChildChecks check;
            check(!plat::HasAccess(rootsPrivate, R_OK), "effective user can't read root's 0600 file");
            return check.failures;
        },
        fstest::Drop::EffectiveOnly);
    if (failures == fstest::kCouldNotDrop) GTEST_SKIP() << fstest::kNoNobodyMessage;
    EXPECT_EQ(failures, 0);
}

TEST(FileSystemDates, BirthTimeIsRecentWhereKept) {
    testsupport::ScratchFolder dir;
    const QString file = dir.FilePath("file");
    // Taken before the file exists, so its birth time can't be earlier than this, apart from the
    // slack below.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(WriteFile(file, "x"));
    EXPECT_FALSE(plat::BirthTimeMs(dir.FilePath("missing")).has_value());
    const auto birth = plat::BirthTimeMs(file);
    if (!birth) GTEST_SKIP() << "the temporary folder's file system keeps no birth time";
    // Two seconds of slack each way absorb coarse file-system timestamps and clock steps.
    EXPECT_GE(*birth, before - 2000);
    EXPECT_LE(*birth, QDateTime::currentMSecsSinceEpoch() + 2000);
}
