/*
 * Tests writing DranulPrefs. writeToFile rewrites only the store's own section and moves it to the
 * end of the file. The other sections keep their bytes and order, and repeated or byteless
 * directory entries are dropped. Releasing a store writes it only if it has changed, and never
 * when the release happens during unwinding or after the thread is killed. Replacing stores,
 * StoredBytes values copied as stored, giving way to other threads, file modes, links, locks and
 * failed writes are each covered. A failed write leaves the old file whole, with no temporary
 * file, and the store stays changed so a later write can succeed.
 */
#include "model/DranulPrefs.h"

#include "support/DranulPrefsTestFiles.h"
#include "framework/core/Exceptions.h"
#include "framework/core/FolderItem.h"
#include "framework/core/Testing.h"
#include "framework/core/Thread.h"
#include "framework/core/Yield.h"
#include "support/FileSystemTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kvfile;

namespace {

// Uses lstat, so a symbolic link is reported as the link itself and not as its target; the
// zero-initialised struct is returned even if lstat fails.
struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

class DranulPrefsWrite : public ::testing::Test {
protected:
    QString path() const { return mScratch.FilePath(QStringLiteral("Application Settings")); }
    fw::FolderItem file() const { return fw::FolderItem(path()); }
    // Hidden entries are listed too, so a leftover temporary file would appear in the result.
    QStringList folderEntries() const { return QDir(mScratch.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    // removeAllValues makes the section hold only what fill sets, whatever the file held before.
    void writeSection(const QString& version, const std::function<void(DranulPrefs&)>& fill) {
        DranulPrefs prefs(file(), version);
        prefs.removeAllValues();
        fill(prefs);
        prefs.writeToFile();
    }

    // mOlder uses the older string form; writes of other sections must keep its bytes untouched.
    const QByteArray mOlder = recString16("A", "older") + recBool("B", true);
    const QByteArray mOldest = recInt("KeyHowManyFolders", 1) + recString("KeyFolderPath1", "/tmp/x");
    testsupport::ScratchFolder mScratch;
};

TEST_F(DranulPrefsWrite, SectionBetweenTwoOthersMovesToTheEnd) {
    // "520" sits between two sections and holds a 500-byte value, so the rewritten file is shorter
    // than the old one.
    save(path(), fileOf({{"310", mOlder}, {"520", recString("Big", QByteArray(500, 'x'))}, {"FolderInfosCatalog", mOldest}}));
    writeSection(QStringLiteral("520"), [](DranulPrefs& p) { p.setValue(QStringLiteral("N"), 5); });
    // The others keep their bytes and order; the old, longer tail is cut.
    EXPECT_EQ(load(path()), fileOf({{"310", mOlder}, {"FolderInfosCatalog", mOldest}, {"520", recInt("N", 5)}}));
}

TEST_F(DranulPrefsWrite, DirectoryEntriesForTheCurrentNameOrWithoutBytesAreDropped) {
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"current name listed twice", fileOf({{"520", recInt("N", 1)}, {"310", mOlder}, {"520", recInt("N", 2)}})},
        {"current name in other case", fileOf({{"310", mOlder}, {"520", recInt("N", 1)}})},
        {"empty other section", fileOf({{"264", {}}, {"310", mOlder}, {"2.4.2", {}}})},
        {"other section too short for a record", fileOf({{"264", QByteArray("\x01\x02", 2)}, {"310", mOlder}})},
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        save(path(), content);
        writeSection(QStringLiteral("520"), [](DranulPrefs& p) { p.setValue(QStringLiteral("N"), 3); });
        EXPECT_EQ(load(path()), fileOf({{"310", mOlder}, {"520", recInt("N", 3)}}));
    }
}

TEST_F(DranulPrefsWrite, CaseOfTheSectionNameIsIgnoredWhenReplacing) {
    // The old entry differs from the store's section name only in case; it is replaced, and the
    // new entry is spelt as the store names it.
    save(path(), fileOf({{"FOLDERinfoscatalog", mOldest}, {"310", mOlder}}));
    writeSection(QStringLiteral("FolderInfosCatalog"), [](DranulPrefs& p) { p.setValue(QStringLiteral("N"), 3); });
    EXPECT_EQ(load(path()), fileOf({{"310", mOlder}, {"FolderInfosCatalog", recInt("N", 3)}}));
}

TEST_F(DranulPrefsWrite, EmptyStoreLeavesOnlyTheOtherSections) {
    save(path(), fileOf({{"310", mOlder}, {"520", recInt("N", 1)}, {"FolderInfosCatalog", mOldest}}));
    // An empty store drops its section entirely instead of writing it empty.
    writeSection(QStringLiteral("520"), [](DranulPrefs&) {});
    EXPECT_EQ(load(path()), fileOf({{"310", mOlder}, {"FolderInfosCatalog", mOldest}}));
}

TEST_F(DranulPrefsWrite, EmptyStoreAloneGivesAnEmptyFileThatReadsBackEmpty) {
    // With only a section too short for any record beside it, too: kept, its
    // records would end before the 3 bytes every readable file starts with.
    for (const QByteArray& content : {fileOf({{"520", recInt("N", 1)}}), fileOf({{"", QByteArray(1, '\x01')}, {"520", recInt("N", 1)}})}) {
        save(path(), content);
        writeSection(QStringLiteral("520"), [](DranulPrefs&) {});
        // The result is a 0-byte file, which reads back as an empty store, while files of 4 to 7
        // bytes are refused.
        EXPECT_EQ(load(path()), QByteArray());
        EXPECT_TRUE(DranulPrefs(file(), QStringLiteral("520")).isEmpty());
    }
}

TEST_F(DranulPrefsWrite, EveryKindIsWrittenInItsOwnForm) {
    // Values are written in the order they were first set.
    writeSection(QStringLiteral("520"), [](DranulPrefs& p) {
        p.setValue(QStringLiteral("I"), -2);
        p.setValue(QStringLiteral("D"), 1.5);
        p.setValue(QStringLiteral("T"), fw::Date(3786825600.5));
        p.setValue(QStringLiteral("S"), QStringLiteral("abc"));
        p.setValue(QStringLiteral("R"), QByteArray("\x00\xff\x33", 3));
        p.setValue(QStringLiteral("B"), false);
        p.setValue(QStringLiteral("E"), PrefsIntArray{});
        p.setValue(QStringLiteral("I"), 9);  // replaces in place
    });
    const QByteArray records = recInt("I", 9) + recDouble("D", 1.5) + recDate("T", 3786825600.5) +
                               recString("S", "abc") + recString("R", QByteArray("\x00\xff\x33", 3)) +
                               recBool("B", false) + recArray("E", {});
    EXPECT_EQ(load(path()), fileOf({{"520", records}}));
    // Pins the helper's scrambled form against fixed bytes, so that the helper and the writer
    // cannot both change and still agree.
    EXPECT_EQ(recString("S", "abc").right(3), bytes({0x16, 0x26, 0x36}));
}

TEST_F(DranulPrefsWrite, FileWithoutReadableDirectoryIsReplacedWhole) {
    // Made before the file is spoilt, because construction on the junk file would throw.
    DranulPrefs prefs(file(), QStringLiteral("520"));  // made before the file was spoilt
    save(path(), QByteArray("not a key/value file"));
    prefs.setValue(QStringLiteral("N"), 1);
    prefs.writeToFile();
    // A file without a readable directory is replaced by a file holding only this section.
    EXPECT_EQ(load(path()), fileOf({{"520", recInt("N", 1)}}));
}

TEST_F(DranulPrefsWrite, DamagedDirectoryIsNotOverwritten) {
    QByteArray damaged = fileOf({{"310", mOlder}, {"520", recInt("N", 1)}});
    // The directory starts after mOlder and the 7-byte N record; the field 4 bytes in, after
    // name("310"), is the start offset of "310".
    damaged.replace(mOlder.size() + 7 + 4, 4, int32(-5));  // "310" now ends before it starts
    DranulPrefs prefs(file(), QStringLiteral("FolderInfosCatalog"));  // made before the file was spoilt
    save(path(), damaged);
    prefs.setValue(QStringLiteral("N"), 2);
    // A file whose directory can be read but whose entries are wrong is refused and left
    // untouched.
    EXPECT_THROW(prefs.writeToFile(), fw::UnsupportedFormatException);
    EXPECT_EQ(load(path()), damaged);
    prefs.removeAllValues();
    EXPECT_THROW(prefs.writeToFile(), fw::UnsupportedFormatException);  // the destructor's retry only warns
}

TEST_F(DranulPrefsWrite, ReleaseWithoutChangesLeavesTheFileAlone) {
    const QByteArray content = fileOf({{"310", mOlder}, {"520", recInt("N", 1)}});
    save(path(), content);
    // The inode and the nanosecond mtime show that the file was neither rewritten nor replaced.
    const struct stat before = statOf(path());
    { DranulPrefs prefs(file(), QStringLiteral("520")); }
    { DranulPrefs prefs(file(), QStringLiteral("520"), QStringLiteral("310")); }
    { DranulPrefs prefs(file(), QStringLiteral("FolderInfosCatalog")); }
    const struct stat after = statOf(path());
    EXPECT_EQ(load(path()), content);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    { DranulPrefs prefs(fw::FolderItem(mScratch.FilePath(QStringLiteral("missing"))), QStringLiteral("520")); }
    EXPECT_FALSE(QFile::exists(mScratch.FilePath(QStringLiteral("missing"))));
}

TEST_F(DranulPrefsWrite, ChangedStoreIsWrittenOnceOnRelease) {
    {
        // Setting a value marks the store changed, so releasing it writes the file.
        DranulPrefs prefs(file(), QStringLiteral("520"));
        prefs.setValue(QStringLiteral("N"), 1);
    }
    EXPECT_EQ(load(path()), fileOf({{"520", recInt("N", 1)}}));

    ino_t written = 0;
    {
        DranulPrefs prefs(file(), QStringLiteral("520"));
        prefs.setValue(QStringLiteral("N"), 2);
        // An explicit write clears the changed state, so the release that follows writes nothing.
        prefs.writeToFile();
        written = statOf(path()).st_ino;
    }
    // Every write puts a new file in place; the same inode means no second write.
    EXPECT_EQ(statOf(path()).st_ino, written);
    EXPECT_EQ(load(path()), fileOf({{"520", recInt("N", 2)}}));
}

// A save cut short (an error while the values are set, or the saving thread
// killed at quit) must leave the whole old section, not half a new one.
TEST_F(DranulPrefsWrite, StoreReleasedByAnUnwindingErrorWritesNothing) {
    const QByteArray content = fileOf({{"520", recInt("KeyHowManyFolders", 2) + recInt("N", 1)}});
    save(path(), content);
    // Releasing a store while an exception unwinds skips the write, even though the store holds
    // changes.
    EXPECT_THROW(
        {
            DranulPrefs prefs(file(), QStringLiteral("520"));
            prefs.removeAllValues();
            prefs.setValue(QStringLiteral("KeyHowManyFolders"), 2);
            throw std::runtime_error("the second item failed");
        },
        std::runtime_error);
    EXPECT_EQ(load(path()), content);

    bool reachedSleep = false;
    auto saver = std::make_shared<fw::Thread>([&] {
        DranulPrefs prefs(file(), QStringLiteral("520"));
        prefs.removeAllValues();
        prefs.setValue(QStringLiteral("KeyHowManyFolders"), 2);
        reachedSleep = true;
        fw::Thread::Current()->Sleep(60000);
        prefs.setValue(QStringLiteral("N"), 2);
    });
    saver->Start();
    // Runs the threads until the saver sits in its sleep, with only part of the new section set.
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    ASSERT_TRUE(reachedSleep);
    // Killing the thread releases its store without writing, so the file keeps the whole old
    // section.
    saver->Kill();
    EXPECT_FALSE(saver->IsRunning());
    EXPECT_EQ(load(path()), content);

    // A store made and released within cleanup that runs while an error
    // unwinds is whole, and is written.
    struct SavesWhenReleased {
        fw::FolderItem file;
        ~SavesWhenReleased() {
            DranulPrefs prefs(file, QStringLiteral("520"));
            prefs.setValue(QStringLiteral("N"), 3);
        }
    };
    EXPECT_THROW(
        {
            SavesWhenReleased cleanup{file()};
            throw std::runtime_error("unrelated");
        },
        std::runtime_error);
    // That store was not cleared, so KeyHowManyFolders 2 from the old section is kept and N 3 is
    // appended.
    EXPECT_EQ(load(path()), fileOf({{"520", recInt("KeyHowManyFolders", 2) + recInt("N", 3)}}));
}

// A store made to replace its section keeps what it is given in the form it
// is written: it writes the same file as any store would with the same values,
// a key given twice included, and it answers as any store once it is read.
TEST_F(DranulPrefsWrite, AStoreMadeToReplaceItsSectionWritesWhatAnyStoreWrites) {
    const QString otherPath = mScratch.FilePath(QStringLiteral("Other"));
    // The 3000-byte picture is long enough to stay in Other's file.
    save(otherPath, fileOf({{"520", recString("Picture", QByteArray(3000, 'p')) + recInt("M", 7)}}));
    // Each write takes its own: a write moves the value to the file it wrote.
    const auto inFile = [&otherPath] {
        const DranulPrefs source(fw::FolderItem(otherPath), QStringLiteral("520"));
        return source.getStoredValue(QStringLiteral("Picture"));
    };
    ASSERT_TRUE(inFile().inFile());
    PrefsIntArray array;
    array.arr = {3, -1, 70000};
    const std::vector<std::pair<const char*, std::function<void(DranulPrefs&)>>> cases = {
        {"every kind",
         [&](DranulPrefs& p) {
             p.setValue(QStringLiteral("Int"), qint32(-5));
             p.setValue(QStringLiteral("Double"), 2.5);
             p.setValue(QStringLiteral("Date"), fw::Date(3786825600.5));
             p.setValue(QStringLiteral("Bool"), true);
             p.setValue(QStringLiteral("Text"), QStringLiteral("Caf\u00e9 \u2014 plain"));
             p.setValue(QStringLiteral("Empty"), QString());
             p.setValue(QStringLiteral("Bytes"), QByteArray("\x00\x01\xff", 3));
             p.setValue(QStringLiteral("Long bytes"), QByteArray(2000, 'b'));
             p.setValue(QStringLiteral("Long text"), QString(700, u't'));
             p.setValue(QStringLiteral("Held"), StoredBytes(QByteArray(900, 'h')));
             p.setValue(QStringLiteral("No bytes"), StoredBytes());
             p.setValue(QStringLiteral("In file"), inFile());
             p.setValue(QStringLiteral("Array"), array);
             // A non-ASCII key, which is stored in MacRoman.
             p.setValue(QStringLiteral("Cl\u00e9"), qint32(1));
         }},
        {"a key given twice",
         [&](DranulPrefs& p) {
             p.setValue(QStringLiteral("A"), qint32(1));
             p.setValue(QStringLiteral("Twice"), QByteArray(1500, 'x'));
             p.setValue(QStringLiteral("B"), QStringLiteral("b"));
             p.setValue(QStringLiteral("Twice"), QStringLiteral("later"));
         }},
        {"nothing", [](DranulPrefs&) {}},
    };
    const QByteArray others = recInt("Other", 1);
    for (const auto& [what, fill] : cases) {
        SCOPED_TRACE(what);
        // The file is reset before each of the three writes in a case.
        save(path(), fileOf({{"310", others}, {"520", recInt("Old", 1)}}));
        {
            // An ordinary store, cleared and then filled, gives the expected bytes.
            DranulPrefs ordinary(file(), QStringLiteral("520"));
            ordinary.removeAllValues();
            fill(ordinary);
            ordinary.writeToFile();
        }
        const QByteArray expected = load(path());
        save(path(), fileOf({{"310", others}, {"520", recInt("Old", 1)}}));
        {
            // A Replacing store starts with no values, so fill alone must give the same file as
            // the cleared ordinary store.
            DranulPrefs replacing(file(), QStringLiteral("520"), DranulPrefs::Replacing{});
            fill(replacing);
            replacing.writeToFile();
        }
        EXPECT_EQ(load(path()), expected);

        // Read before it is written, it answers as the other.
        save(path(), fileOf({{"310", others}, {"520", recInt("Old", 1)}}));
        DranulPrefs replacing(file(), QStringLiteral("520"), DranulPrefs::Replacing{});
        fill(replacing);
        QStringList seen;
        // Records are listed as key=hex bytes, so that both their order and their contents are
        // compared.
        replacing.forEachRecord([&](const DranulPrefs::RecordView& record) {
            seen << QString::fromLatin1(record.key) + u'=' + QString::fromLatin1(replacing.stringOf(record).toHex());
        });
        QStringList expectedSeen;
        {
            DranulPrefs ordinary(file(), QStringLiteral("520"));
            ordinary.removeAllValues();
            fill(ordinary);
            ordinary.forEachRecord([&](const DranulPrefs::RecordView& record) {
                expectedSeen << QString::fromLatin1(record.key) + u'=' + QString::fromLatin1(ordinary.stringOf(record).toHex());
            });
        }
        EXPECT_EQ(seen, expectedSeen);
        replacing.writeToFile();
        EXPECT_EQ(load(path()), expected);
    }
}

// What the last setValue made is shown as a pass over the records shows it.
TEST_F(DranulPrefsWrite, TheLastValueSetIsShownAsItIsStored) {
    // Both kinds of store must report the last value set in the same way.
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing);
        std::unique_ptr<DranulPrefs> prefs = replacing
                                                 ? std::make_unique<DranulPrefs>(file(), QStringLiteral("520"), DranulPrefs::Replacing{})
                                                 : std::make_unique<DranulPrefs>(file(), QStringLiteral("520"));
        prefs->setValue(QStringLiteral("Caf\u00e9"), QStringLiteral("na\u00efve"));
        DranulPrefs::RecordView last = prefs->lastSet();
        // The key and the string bytes are in MacRoman; ï becomes 0x95 in the bytes checked next.
        EXPECT_EQ(last.key, QByteArray("Caf\x8e"));
        EXPECT_EQ(last.kind, DranulPrefs::Kind::String);
        EXPECT_EQ(last.bytes, QByteArray("na\x95ve"));
        prefs->setValue(QStringLiteral("N"), qint32(-2));
        last = prefs->lastSet();
        EXPECT_EQ(last.key, QByteArray("N"));
        EXPECT_EQ(last.kind, DranulPrefs::Kind::Integer);
        // bits holds the integer's 32-bit pattern, which reads as -2 once cast to signed.
        EXPECT_EQ(qint32(quint32(last.bits)), -2);
        prefs->setValue(QStringLiteral("Long"), QByteArray(600, 'l'));
        last = prefs->lastSet();
        EXPECT_EQ(last.size, 600);
        // Even a 600-byte value, long enough to be kept in a file, gives all of its bytes in the
        // view.
        EXPECT_EQ(last.bytes, QByteArray(600, 'l'));
    }
}

// A value handed over as it is stored (a picture of the catalog read at
// launch) goes into the new file as it lay in the old one, never unscrambled,
// and is read from the new file from then on: the old one is let go.
TEST_F(DranulPrefsWrite, StoredValuesAreCopiedAsStoredAndMoveToTheFileWritten) {
    const QString otherPath = mScratch.FilePath(QStringLiteral("Other"));
    QByteArray value(5000, '\0');
    // A varied byte pattern, so that a copy that lost its scrambled form would not match.
    for (qsizetype i = 0; i < value.size(); ++i) value[i] = char(i * 13);
    save(otherPath, fileOf({{"520", recString("Picture", value) + recInt("M", 7)}}));
    StoredBytes stored;
    {
        DranulPrefs source(fw::FolderItem(otherPath), QStringLiteral("520"));
        // The source store is released, but stored keeps referring to Other's file.
        stored = source.getStoredValue(QStringLiteral("Picture"));
    }
    ASSERT_TRUE(stored.inFile());
    EXPECT_TRUE(fstest::OpenFiles().contains(otherPath)) << "the value's file stays open while the value lives";
    {
        DranulPrefs target(file(), QStringLiteral("520"), DranulPrefs::Replacing{});
        // A StoredBytes value is written in the form it was stored in.
        target.setValue(QStringLiteral("Copy"), stored);
        target.setValue(QStringLiteral("N"), 1);
        target.writeToFile();
    }
    // The written file matches what recString gives for the plain value, so the bytes were carried
    // across unchanged.
    EXPECT_EQ(load(path()), fileOf({{"520", recString("Copy", value) + recInt("N", 1)}}));
    EXPECT_FALSE(fstest::OpenFiles().contains(otherPath)) << "moved to the file written";
    // Both paths now hold new files, as if another program had replaced them.
    ASSERT_TRUE(fstest::ReplaceAsAnotherProgram(otherPath, "not a key/value file"));
    ASSERT_TRUE(fstest::ReplaceAsAnotherProgram(path(), "not a key/value file either"));
    // stored still reads from the file this process wrote, so it holds that file and not its path.
    EXPECT_EQ(stored.read(), value) << "read from the file as this process wrote it";
    stored = StoredBytes();
    // Resetting stored releases the file that it held.
    EXPECT_FALSE(fstest::HoldsGoneFile(path())) << "the file written is let go with the value";
    EXPECT_FALSE(fstest::HoldsGoneFile(otherPath));
}

// Another program cut the file short after it was read: what it no longer
// holds is written as an empty value, and the rest as it was.
TEST_F(DranulPrefsWrite, AStoredValueItsFileNoLongerHoldsIsWrittenEmpty) {
    const QString otherPath = mScratch.FilePath(QStringLiteral("Other"));
    // In Other, the picture's bytes run from 13 to 3013, and the mask record's value runs from
    // 3023 to 3923.
    save(otherPath, fileOf({{"520", recString("Picture", QByteArray(3000, 'p')) + recString("Mask", QByteArray(900, 'm'))}}));
    StoredBytes picture;
    StoredBytes mask;
    {
        DranulPrefs source(fw::FolderItem(otherPath), QStringLiteral("520"));
        picture = source.getStoredValue(QStringLiteral("Picture"));
        mask = source.getStoredValue(QStringLiteral("Mask"));
    }
    // Cutting the file at 3100 keeps the whole picture but only part of the mask.
    ASSERT_EQ(::truncate(QFile::encodeName(otherPath).constData(), 3100), 0);
    {
        DranulPrefs target(file(), QStringLiteral("520"), DranulPrefs::Replacing{});
        target.setValue(QStringLiteral("Picture"), picture);
        target.setValue(QStringLiteral("Mask"), mask);
        target.setValue(QStringLiteral("N"), 1);
        target.writeToFile();
    }
    EXPECT_EQ(load(path()), fileOf({{"520", recString("Picture", QByteArray(3000, 'p')) + recString("Mask", QByteArray()) +
                                                recInt("N", 1)}}));
}

// The window keeps its turns while a store is written or read on a thread,
// which gives way after every record, or, for a store made to replace its
// section, after every long value and every stretch of records; a long value
// is swapped in one piece rather than with a switch after every byte.
TEST_F(DranulPrefsWrite, AWriteAndAReadGiveWayPerRecordNotPerByte) {
    // A zero time slice makes every Yield give way, so the count of turns taken by "others" shows
    // how often the worker gave way.
    const fw::testing::TimeSliceScope everyYield(std::chrono::nanoseconds(0));
    constexpr int kRecords = 300;
    constexpr int kManyRecords = 20000;
    int turns = 0;
    bool done = false;
    struct {
        int write = 0;
        int read = 0;
        int replacingWrite = 0;
    } turnsOf;
    qint64 replacingBytes = 0;
    const auto fill = [](DranulPrefs& prefs, int records) {
        // A 1 MiB value, which must be written and read in one piece.
        prefs.setValue(QStringLiteral("Long"), QByteArray(1 << 20, 'x'));
        for (int i = 0; i < records; ++i) prefs.setValue(QStringLiteral("N%1").arg(i), QStringLiteral("value %1").arg(i));
    };
    auto others = std::make_shared<fw::Thread>([&] {
        while (!done) {
            ++turns;
            fw::Yield();
        }
    });
    auto worker = std::make_shared<fw::Thread>([&] {
        DranulPrefs prefs(file(), QStringLiteral("520"));
        fill(prefs, kRecords);
        int start = turns;
        prefs.writeToFile();
        turnsOf.write = turns - start;
        start = turns;
        {
            DranulPrefs again(file(), QStringLiteral("520"));
            EXPECT_EQ(again.getStrValue(QStringLiteral("Long")).size(), 1 << 20);
        }
        turnsOf.read = turns - start;
        DranulPrefs replacing(file(), QStringLiteral("520"), DranulPrefs::Replacing{});
        fill(replacing, kManyRecords);
        start = turns;
        replacing.writeToFile();
        turnsOf.replacingWrite = turns - start;
        replacingBytes = QFileInfo(path()).size();
        // Set only after all three measurements, so "others" keeps counting through each of them.
        done = true;
    });
    others->Start();
    worker->Start();
    ASSERT_TRUE(worker->WaitUntilNotRunning(60000));
    ASSERT_TRUE(others->WaitUntilNotRunning(60000));
    // The write must give way about once per record: at least 300 times and fewer than 1200.
    EXPECT_GE(turnsOf.write, kRecords);
    EXPECT_LT(turnsOf.write, 4 * kRecords);
    EXPECT_GE(turnsOf.read, kRecords);
    EXPECT_LT(turnsOf.read, 4 * kRecords);
    // At least one turn for every 64 KiB of bytes outside the long value.
    EXPECT_GE(turnsOf.replacingWrite, (replacingBytes - (1 << 20)) / (64 * 1024));
    // Far fewer turns than records: a Replacing store gives way per stretch of records, not per
    // record.
    EXPECT_LT(turnsOf.replacingWrite, kManyRecords / 4);
}

TEST_F(DranulPrefsWrite, PermissionsAreKeptOrSet) {
    writeSection(QStringLiteral("520"), [](DranulPrefs& p) { p.setValue(QStringLiteral("N"), 1); });
    // A newly created file gets mode 0600.
    EXPECT_EQ(statOf(path()).st_mode & 07777, 0600u);

    ::chmod(QFile::encodeName(path()).constData(), 0640);
    writeSection(QStringLiteral("520"), [](DranulPrefs& p) { p.setValue(QStringLiteral("N"), 2); });
    // An existing file keeps the mode it already had.
    EXPECT_EQ(statOf(path()).st_mode & 07777, 0640u);

    DranulPrefs prefs(file(), QStringLiteral("520"));
    prefs.setValue(QStringLiteral("N"), 3);
    // setFileMode overrides the kept mode for this write.
    prefs.setFileMode(0600);
    prefs.writeToFile();
    EXPECT_EQ(statOf(path()).st_mode & 07777, 0600u);
    // No temporary file is left behind in the folder.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Application Settings")});
}

// Through a link a save would write wherever the link points; it is refused
// as what is no file is, and the file the link names stays as it was.
TEST_F(DranulPrefsWrite, SymbolicLinkIsNeitherWrittenOverNorThrough) {
    const QString target = mScratch.FilePath(QStringLiteral("real"));
    const QByteArray content = fileOf({{"310", mOlder}});
    save(target, content);
    ASSERT_TRUE(QFile::link(target, path()));
    DranulPrefs prefs(file(), QStringLiteral("520"));
    prefs.setValue(QStringLiteral("N"), 1);
    // The refusal happens before anything is written through the link.
    EXPECT_THROW(prefs.writeToFile(), fw::IOException);
    EXPECT_THROW(prefs.writeToFile(), fw::IOException) << "changed must stay set";
    // The link is still a link, and its target still holds its old bytes.
    EXPECT_TRUE(S_ISLNK(statOf(path()).st_mode));
    EXPECT_EQ(load(target), content);
    EXPECT_EQ(folderEntries(), QStringList({QStringLiteral("Application Settings"), QStringLiteral("real")}));
    ASSERT_TRUE(QFile::remove(path()));  // so the release's own write goes to a plain file
}

TEST_F(DranulPrefsWrite, LockedFileIsUnlockedAndStaysUnlocked) {
    const QByteArray content = fileOf({{"520", recInt("N", 1)}});
    save(path(), content);
    fw::FolderItem item = file();
    // Skips the test where the immutable flag cannot be set.
    if (!item.SetLocked(true) || !item.Locked()) {
        GTEST_SKIP() << "cannot set the immutable attribute here (needs root and a file system with flags)";
    }
    // Clears the lock even when the test fails part-way, so the scratch folder can be removed.
    struct Unlock {
        fw::FolderItem& item;
        ~Unlock() { item.SetLocked(false); }
    } unlock{item};

    { DranulPrefs prefs(file(), QStringLiteral("520")); }
    EXPECT_TRUE(item.Locked()) << "a release without changes must not unlock";

    // A write of a changed store clears the lock, and the file stays unlocked afterwards.
    writeSection(QStringLiteral("520"), [](DranulPrefs& p) { p.setValue(QStringLiteral("N"), 2); });
    EXPECT_FALSE(item.Locked());
    EXPECT_EQ(load(path()), fileOf({{"520", recInt("N", 2)}}));
}

TEST_F(DranulPrefsWrite, WriteThatCannotStartFailsAndStaysChanged) {
    // Two cases: the file's folder does not exist, or a folder stands where the file should be.
    const QString inMissingFolder = mScratch.FilePath(QStringLiteral("no such folder/Application Settings"));
    const QString folderInTheWay = mScratch.FilePath(QStringLiteral("a folder"));
    for (const QString& where : {inMissingFolder, folderInTheWay}) {
        SCOPED_TRACE(where.toStdString());
        // ASSERT inside the lambda returns only from the lambda.
        auto failingWrites = [&] {
            DranulPrefs prefs(fw::FolderItem(where), QStringLiteral("520"));
            // Only now: a folder there before makes the store's reading fail.
            if (where == folderInTheWay) {
                ASSERT_TRUE(QDir().mkdir(folderInTheWay));
            }
            prefs.setValue(QStringLiteral("N"), 1);
            EXPECT_THROW(prefs.writeToFile(), fw::IOException);
            EXPECT_THROW(prefs.writeToFile(), fw::IOException) << "changed must stay set";
        };
        // The store's release retries the failed write and must not throw out of its destructor.
        EXPECT_NO_THROW(failingWrites()) << "the destructor reports its own failed write without throwing";
    }
    EXPECT_TRUE(QFileInfo(folderInTheWay).isDir());
    // The failed writes created neither the missing folder nor the file.
    EXPECT_FALSE(QFile::exists(inMissingFolder));
}

// Even root can't write past RLIMIT_FSIZE: the write fails half way, as on a full disk.
TEST_F(DranulPrefsWrite, WriteThatFailsHalfWayLeavesTheOldFileWhole) {
    const QByteArray content = fileOf({{"310", mOlder}, {"520", recInt("N", 1)}});
    save(path(), content);

    DranulPrefs prefs(file(), QStringLiteral("520"));
    // A 4096-byte value makes the write larger than the 1024-byte limit set below.
    prefs.setValue(QStringLiteral("Big"), QByteArray(4096, 'x'));

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the
    // process; the old handler is restored afterwards.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(prefs.writeToFile(), fw::IOException);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(load(path()), content);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Application Settings")}) << "no temporary file left";

    prefs.writeToFile();  // still changed, and now it fits
    // The existing N record stays first, and Big is appended after it.
    EXPECT_EQ(load(path()), fileOf({{"310", mOlder}, {"520", recInt("N", 1) + recString("Big", QByteArray(4096, 'x'))}}));
}

}  // namespace
