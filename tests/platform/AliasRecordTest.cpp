#include "platform/AliasRecord.h"
#include "support/FileSystemTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

using fstest::WriteFile;
namespace alias = plat::AliasRecord;

namespace {

bool renameItem(const QString& from, const QString& to) { return QFile::rename(from, to); }

}  // namespace

TEST(AliasRecord, BytesHoldVersionPathDeviceInodeKindAndBirth) {
    testsupport::ScratchFolder dir;
    const QString path = dir.FilePath(QStringLiteral("Notes é"));
    ASSERT_TRUE(WriteFile(path, "x"));
    const QByteArray record = alias::Create(path);
    const QByteArray utf8 = path.toUtf8();
    ASSERT_EQ(record.size(), 1 + 4 + utf8.size() + 16 + 13);
    EXPECT_EQ(quint8(record.at(0)), alias::kVersion);
    EXPECT_EQ(qFromBigEndian<quint32>(record.constData() + 1), quint32(utf8.size()));
    EXPECT_EQ(record.mid(5, utf8.size()), utf8);
    const auto id = plat::IdentityOf(path, false);
    ASSERT_TRUE(id);
    EXPECT_EQ(qFromBigEndian<quint64>(record.constData() + 5 + utf8.size()), id->device);
    EXPECT_EQ(qFromBigEndian<quint64>(record.constData() + 13 + utf8.size()), id->inode);
    EXPECT_EQ(quint8(record.at(21 + utf8.size())), quint8(S_IFREG >> 12));

    const auto decoded = alias::Decode(record);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->path, path);
    EXPECT_EQ(decoded->id, *id);
    EXPECT_EQ(decoded->version, alias::kVersion);

    // A record of the first version (no kind, no birth) still finds its item,
    // and asks to be made afresh.
    QByteArray first = record.left(record.size() - 13);
    first[0] = char(1);
    const auto old = alias::Decode(first);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->id, *id);
    const auto found = alias::Resolve(first);
    EXPECT_EQ(found.path, path);
    EXPECT_TRUE(found.needsUpdate);
}

// ext4 hands the number of a deleted item to the next one made: a folder's
// rewritten .hidden list, or a user's new file, must not pass for the item
// moved, or a show would rename that newcomer.
TEST(AliasRecord, ANewcomerGivenTheNumberOfADeletedItemIsNotTakenForIt) {
    testsupport::ScratchFolder dir;
    int reused = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString item = dir.FilePath(QStringLiteral("Gone %1").arg(attempt));
        ASSERT_TRUE(attempt % 2 ? QDir().mkdir(item) : WriteFile(item, "x"));
        const QByteArray record = alias::Create(item);
        const auto id = plat::IdentityOf(item, false);
        // Birth times tick with the kernel's coarse clock; an item the user
        // deletes was made more than a tick before whatever comes after it.
        QThread::msleep(20);
        ASSERT_TRUE(attempt % 2 ? QDir(item).removeRecursively() : QFile::remove(item));
        // Files and folders made after it, the way a list is rewritten.
        for (int n = 0; n < 3; ++n) {
            const QString newcomer = dir.FilePath(QStringLiteral("new %1 %2").arg(attempt).arg(n));
            ASSERT_TRUE(n == 2 ? QDir().mkdir(newcomer) : WriteFile(newcomer, "new"));
            if (plat::IdentityOf(newcomer, false) == id) ++reused;
        }
        EXPECT_TRUE(alias::Resolve(record).path.isEmpty()) << attempt;
    }
    if (reused == 0) GTEST_SKIP() << "this file system gave no freed number away again";
}

// Where the file system keeps no birth times, the kind alone tells a deleted
// item from a newcomer of another kind that got its number. The record is
// made as such a file system leaves it: a deleted folder's path, the number
// the file now standing beside it has, no birth time.
TEST(AliasRecord, ANewcomerOfAnotherKindIsNotTakenForTheItemWithoutBirthTimes) {
    testsupport::ScratchFolder dir;
    const QString newcomer = dir.FilePath(QStringLiteral("new file"));
    ASSERT_TRUE(WriteFile(newcomer, "new"));
    const auto id = plat::IdentityOf(newcomer, false);
    ASSERT_TRUE(id);
    const auto recordOf = [&](quint8 kind) {
        const QByteArray path = dir.FilePath(QStringLiteral("Gone")).toUtf8();
        QByteArray record(1, char(alias::kVersion));
        char number[8];
        qToBigEndian(quint32(path.size()), number);
        record.append(number, 4).append(path);
        for (const quint64 value : {id->device, id->inode}) {
            qToBigEndian(value, number);
            record.append(number, 8);
        }
        record.append(char(kind));
        return record.append(QByteArray(8 + 4, '\0'));  // no birth time
    };
    const struct {
        const char* what;
        quint8 kind;
        QString found;
    } cases[] = {
        {"a folder's record", quint8(S_IFDIR >> 12), QString()},
        {"a link's record", quint8(S_IFLNK >> 12), QString()},
        {"a file's record", quint8(S_IFREG >> 12), newcomer},  // nothing tells the two apart
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray record = recordOf(c.kind);
        ASSERT_TRUE(alias::Decode(record));
        EXPECT_EQ(alias::Resolve(record).path, c.found);
    }
}

TEST(AliasRecord, NoRecordOfMissingOrRelativeItems) {
    testsupport::ScratchFolder dir;
    EXPECT_TRUE(alias::Create(dir.FilePath("missing")).isEmpty());
    EXPECT_TRUE(alias::Create(QStringLiteral("relative/path")).isEmpty());
    EXPECT_TRUE(alias::Create(QString()).isEmpty());
}

TEST(AliasRecord, DamagedBytesAreRejected) {
    testsupport::ScratchFolder dir;
    ASSERT_TRUE(WriteFile(dir.FilePath("a"), "x"));
    const QByteArray good = alias::Create(dir.FilePath("a"));
    ASSERT_FALSE(good.isEmpty());

    QByteArray wrongVersion = good;
    wrongVersion[0] = char(3);
    QByteArray noKind = good;
    noKind[good.size() - 13] = '\0';
    QByteArray hugeLength = good;
    qToBigEndian(quint32(0xFFFFFFF0u), hugeLength.data() + 1);
    QByteArray zeroLength = good;
    qToBigEndian(quint32(0), zeroLength.data() + 1);
    QByteArray relative = good;
    relative[5] = 'x';  // the path no longer starts with "/"

    const QByteArray cases[] = {QByteArray(),    good.left(1),        good.left(good.size() - 1),
                                good + "extra",  wrongVersion,        hugeLength,
                                zeroLength,      relative,            QByteArray(21, '\0'),
                                noKind,          good.left(good.size() - 13)};
    for (const QByteArray& bytes : cases) {
        EXPECT_FALSE(alias::Decode(bytes).has_value()) << bytes.toHex().constData();
        EXPECT_TRUE(alias::Resolve(bytes).path.isEmpty()) << bytes.toHex().constData();
    }
}

TEST(AliasRecord, FindsTheItemAfterRenamesInItsFolder) {
    testsupport::ScratchFolder dir;
    const QString original = dir.FilePath("Notes");
    ASSERT_TRUE(QDir().mkdir(original));
    const QByteArray record = alias::Create(original);

    const auto same = alias::Resolve(record);
    EXPECT_EQ(same.path, original);
    EXPECT_FALSE(same.needsUpdate);

    // Our own dot rename, then a rename to something unrelated.
    for (const char* name : {".Notes", "Renamed", ".Other name"}) {
        const QString current = alias::Resolve(record).path;
        ASSERT_FALSE(current.isEmpty());
        ASSERT_TRUE(renameItem(current, dir.FilePath(name)));
        const auto found = alias::Resolve(record);
        EXPECT_EQ(found.path, dir.FilePath(name)) << name;
        EXPECT_TRUE(found.needsUpdate) << name;
    }
}

TEST(AliasRecord, PrefersTheSameObjectOverANewItemUnderTheOldName) {
    testsupport::ScratchFolder dir;
    ASSERT_TRUE(WriteFile(dir.FilePath("Notes"), "original"));
    const QByteArray record = alias::Create(dir.FilePath("Notes"));
    ASSERT_TRUE(renameItem(dir.FilePath("Notes"), dir.FilePath(".Notes")));
    ASSERT_TRUE(WriteFile(dir.FilePath("Notes"), "newcomer"));
    EXPECT_EQ(alias::Resolve(record).path, dir.FilePath(".Notes"));
}

TEST(AliasRecord, FallsBackToTheNamesWhenTheObjectWasReplaced) {
    testsupport::ScratchFolder dir;  // where the old objects go
    struct Case {
        const char* recorded;
        const char* replacedBy;  // a new object (new inode) under this name
    };
    const Case cases[] = {{"Doc", "Doc"}, {"Doc", ".Doc"}, {".Doc", "Doc"}};
    for (const Case& c : cases) {
        testsupport::ScratchFolder sub;
        const QString recorded = sub.FilePath(c.recorded);
        ASSERT_TRUE(WriteFile(recorded, "old"));
        const QByteArray record = alias::Create(recorded);
        // Moved away, not deleted, so the new item can't get the old inode.
        ASSERT_TRUE(renameItem(recorded, dir.FilePath(QStringLiteral("old-%1-%2").arg(c.recorded, c.replacedBy))));
        ASSERT_TRUE(WriteFile(sub.FilePath(c.replacedBy), "new"));
        const auto found = alias::Resolve(record);
        EXPECT_EQ(found.path, sub.FilePath(c.replacedBy)) << c.recorded << " -> " << c.replacedBy;
        EXPECT_TRUE(found.needsUpdate);
    }
}

TEST(AliasRecord, NothingFoundAfterAMoveToAnotherFolderOrRemoval) {
    testsupport::ScratchFolder dir;
    testsupport::ScratchFolder elsewhere;
    ASSERT_TRUE(WriteFile(dir.FilePath("a"), "x"));
    const QByteArray record = alias::Create(dir.FilePath("a"));
    ASSERT_TRUE(renameItem(dir.FilePath("a"), elsewhere.FilePath("b")));
    EXPECT_TRUE(alias::Resolve(record).path.isEmpty());
    ASSERT_TRUE(QFile::remove(elsewhere.FilePath("b")));
    EXPECT_TRUE(alias::Resolve(record).path.isEmpty());
}

TEST(AliasRecord, ALinkIsRememberedAsTheLink) {
    testsupport::ScratchFolder dir;
    ASSERT_TRUE(QDir().mkdir(dir.FilePath("target")));
    ASSERT_EQ(::symlink("target", fstest::native(dir.FilePath("link")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", fstest::native(dir.FilePath("dangling")).constData()), 0);
    const QByteArray link = alias::Create(dir.FilePath("link"));
    const QByteArray dangling = alias::Create(dir.FilePath("dangling"));
    ASSERT_FALSE(dangling.isEmpty());
    ASSERT_TRUE(renameItem(dir.FilePath("link"), dir.FilePath(".link")));
    EXPECT_EQ(alias::Resolve(link).path, dir.FilePath(".link"));
    EXPECT_EQ(alias::Resolve(dangling).path, dir.FilePath("dangling"));
}
