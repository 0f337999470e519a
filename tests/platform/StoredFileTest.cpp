#include "platform/StoredFile.h"

#include "platform/FileSystemTestSupport.h"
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
    QByteArray Target() const { return native(Path(QStringLiteral("list"))); }
    QStringList Entries() const {
        QStringList names = QDir(mDir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    testsupport::ScratchFolder mDir;
};

TEST_F(StoredFileTest, OnlyDeadTemporaryFilesOfTheSameTargetAreRemoved) {
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("list")), "the list\n"));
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
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    // Another user's file is not ours to remove, whatever its name.
    if (fstest::IsRoot()) {
        keepFile(QStringLiteral(".list.Other0"));
        if (!fstest::GiveToNobody(Path(QStringLiteral(".list.Other0")))) kept.removeLast();
    }

    fstest::FifoWatch watch(Path(QStringLiteral(".list.Fifo00")));
    StoredFile::RemoveLeftoverTemporaries(Target());
    ::close(live);

    kept << QStringLiteral("list");
    kept.sort();
    EXPECT_EQ(Entries(), kept);
    EXPECT_EQ(watch.Waiters(), 0) << "the FIFO was opened";
    EXPECT_EQ(fstest::ReadFile(Path(QStringLiteral("list"))), "the list\n");

    StoredFile::RemoveLeftoverQtTemporaries(Target());
    kept.removeAll(QStringLiteral("list.Ab12Cd"));
    EXPECT_EQ(Entries(), kept) << "Qt's form goes only when asked for";
}

TEST_F(StoredFileTest, ATemporaryFileIsNoLeftoverUntilItsSaveEnds) {
    QByteArray temporary;
    const int fd = StoredFile::CreateTemporaryBeside(Target(), 0600, temporary);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(temporary.startsWith(native(Path(QStringLiteral(".list.")))));
    EXPECT_EQ(temporary.size(), native(Path(QStringLiteral(".list.Ab12Cd"))).size());

    StoredFile::RemoveLeftoverTemporaries(Target());
    EXPECT_TRUE(QFile::exists(QFile::decodeName(temporary))) << "a live save's file was removed";

    ::close(fd);  // as a killed save's is
    StoredFile::RemoveLeftoverTemporaries(Target());
    EXPECT_FALSE(QFile::exists(QFile::decodeName(temporary)));
}

}  // namespace
