/*
 * Tests reading DranulPrefs, a store of typed key/value records for one named section of a file.
 * The section is parsed when the store is constructed, and construction throws
 * UnsupportedFormatException on any damaged structure. The kvfile helpers build files from a list
 * of named sections of records. In the layout these tests use, a record is a name, a one-byte type
 * code, and either a 32-bit count followed by bytes or a fixed-size value. Other tests cover
 * defaults for missing values, case rules for section names and keys, long strings that stay in
 * the file until they are read, and importing an older section name when the current one is
 * absent.
 */
#include "model/DranulPrefs.h"

#include "support/DranulPrefsTestFiles.h"
#include "framework/core/Exceptions.h"
#include "framework/core/FolderItem.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

using namespace kvfile;

namespace {

class DranulPrefsRead : public ::testing::Test {
protected:
    // Every test uses this one file in its own scratch folder; each call to file() builds a new
    // FolderItem for the path.
    QString path() const { return mScratch.FilePath(QStringLiteral("Application Settings")); }
    fw::FolderItem file() const { return fw::FolderItem(path()); }

    testsupport::ScratchFolder mScratch;
};

// The inner scope ends the store's life before the bytes are checked.
TEST_F(DranulPrefsRead, NewFileWithOneBooleanIsTwelveBytesAndReadsBack) {
    {
        DranulPrefs prefs(file(), QStringLiteral("520"));
        prefs.setValue(QStringLiteral("K"), true);
        prefs.writeToFile();
    }
    // Pins the exact 12-byte layout of a new file that holds one boolean record.
    EXPECT_EQ(load(path()), bytes({0x01, 0xB4, 0x0B, 0x01, 0x03, 0x53, 0x23, 0x03, 0x00, 0x00, 0x00, 0x04}));

    DranulPrefs again(file(), QStringLiteral("520"));
    EXPECT_TRUE(again.getBoolValue(QStringLiteral("K")));
    // A store only sees its own section, so opening the same file for "310" gives an empty store.
    EXPECT_TRUE(DranulPrefs(file(), QStringLiteral("310")).isEmpty());
}

TEST_F(DranulPrefsRead, SmallestReadableFileHasEightBytes) {
    // The shortest layout accepted, with an empty section name and an empty key.
    save(path(), bytes({0x00, 0x0B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03}));
    DranulPrefs prefs(file(), QString());
    EXPECT_FALSE(prefs.isEmpty());
    EXPECT_TRUE(prefs.getBoolValue(QString()));
}

TEST_F(DranulPrefsRead, FileWithoutDirectoryIsRefused) {
    // In this file the 4 bytes at offset 8 hold the directory offset, so each copy below changes
    // only that field.
    const QByteArray good = fileOf({{"520", recBool("K", true)}});  // 12 bytes, directory at 4
    QByteArray pointsTooLow = good;
    pointsTooLow.replace(8, 4, int32(2));
    QByteArray pointsTooHigh = good;
    // 12 - 4 = 8, which is beyond the highest accepted offset of 12 - 5 = 7.
    pointsTooHigh.replace(8, 4, int32(qint32(good.size()) - 4));
    QByteArray negative = good;
    negative.replace(8, 4, int32(-1));

    // Three bad directory offsets, plus files of 4 to 7 bytes, all shorter than the 8-byte minimum
    // shown above.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"directory at 2", pointsTooLow},
        {"directory past length - 5", pointsTooHigh},
        {"negative directory offset", negative},
        {"4 bytes", bytes({0, 0, 0, 3})},
        {"5 bytes", bytes({0, 0, 0, 0, 3})},
        {"6 bytes", bytes({0, 0, 0, 0, 0, 3})},
        {"7 bytes", bytes({0, 0x0B, 1, 0, 0, 0, 3})},
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        save(path(), content);
        // The refusal comes at construction, not at a later read.
        EXPECT_THROW(DranulPrefs(file(), QStringLiteral("520")), fw::UnsupportedFormatException);
    }
}

TEST_F(DranulPrefsRead, UnknownTypeCodeIsRefusedEvenAfterTheWantedValues) {
    // A record with an unknown type code follows a valid "N" record; the whole section is still
    // refused, so reading does not stop once the wanted values are found.
    save(path(), fileOf({{"520", recInt("N", 7) + name("X") + char(9) + int32(0)}}));
    EXPECT_THROW(DranulPrefs(file(), QStringLiteral("520")), fw::UnsupportedFormatException);
}

TEST_F(DranulPrefsRead, MissingFileOrSectionGivesEmptyStoreWithDefaults) {
    // The date default is the current time, so the checks below accept any value from "before" to
    // 60 seconds later.
    const fw::Date before;
    for (bool fileExists : {false, true}) {
        SCOPED_TRACE(fileExists ? "absent section" : "missing file");
        // The second pass has a file whose only section is "310", so the "520" section is absent.
        if (fileExists) save(path(), fileOf({{"310", recInt("N", 7)}}));
        DranulPrefs prefs(file(), QStringLiteral("520"));
        EXPECT_TRUE(prefs.isEmpty());
        EXPECT_EQ(prefs.getIntValue(QStringLiteral("N")), 0);
        EXPECT_EQ(prefs.getStrValue(QStringLiteral("N")), QByteArray());
        EXPECT_FALSE(prefs.getBoolValue(QStringLiteral("N")));
        EXPECT_EQ(prefs.getDblValue(QStringLiteral("N")), 0.0);
        EXPECT_GE(prefs.getDateValue(QStringLiteral("N")).TotalSeconds(), before.TotalSeconds());
        EXPECT_LT(prefs.getDateValue(QStringLiteral("N")).TotalSeconds(), before.TotalSeconds() + 60);
    }
}

TEST_F(DranulPrefsRead, ValuesOfEveryKindComeBackAsStored) {
    // Loads a fixture file that holds one record of every kind in section "520".
    save(path(), kvfile::load(QStringLiteral(VEILNEST_FIXTURES "/keyvalue/catalog-520.prefs")));
    DranulPrefs prefs(file(), QStringLiteral("520"));
    EXPECT_EQ(prefs.getIntValue(QStringLiteral("KeyHowManyFolders")), 2);
    EXPECT_EQ(prefs.getStrValue(QStringLiteral("KeyLaunchPassword")), QByteArray("secret"));
    EXPECT_TRUE(prefs.getBoolValue(QStringLiteral("KeyRequirePassword")));
    EXPECT_FALSE(prefs.getBoolValue(QStringLiteral("KeyFolderVisible1")));
    // Path text comes back as the stored bytes; the MacRoman byte 0x8e is not converted.
    EXPECT_EQ(prefs.getStrValue(QStringLiteral("KeyFolderPath1")), QByteArray("/home/user/Documents/caf\x8e"));
    // Dates keep fractional seconds.
    EXPECT_EQ(prefs.getDateValue(QStringLiteral("KeyFolderCreationDate1")).TotalSeconds(), 3786825600.5);
    EXPECT_EQ(prefs.getDblValue(QStringLiteral("KeyFolderSize1")), 123456789.0);
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i) all[i] = char(i);
    // Every byte value from 0 to 255 survives in a string value.
    EXPECT_EQ(prefs.getStrValue(QStringLiteral("KeyFolderAlias1")), all);
    // A value of another kind gives the getter's default.
    EXPECT_EQ(prefs.getIntValue(QStringLiteral("KeyFolderSize1")), 0);
    EXPECT_EQ(prefs.getStrValue(QStringLiteral("KeyHowManyFolders")), QByteArray());
}

TEST_F(DranulPrefsRead, SectionNamesIgnoreTheCaseOfAsciiLetters) {
    // The file holds the section name in lower case and the store asks in mixed case.
    save(path(), fileOf({{"folderinfoscatalog", recInt("N", 3)}}));
    DranulPrefs prefs(file(), QStringLiteral("FolderInfosCatalog"));
    EXPECT_EQ(prefs.getIntValue(QStringLiteral("N")), 3);
}

TEST_F(DranulPrefsRead, LaterRecordOfTheSameKeyWins) {
    // The string record in between shows that the two records for one key need not be adjacent.
    save(path(), fileOf({{"520", recInt("N", 1) + recString("S", "a") + recInt("N", 2)}}));
    DranulPrefs prefs(file(), QStringLiteral("520"));
    EXPECT_EQ(prefs.getIntValue(QStringLiteral("N")), 2);
}

TEST_F(DranulPrefsRead, KeysAreCaseSensitiveAndTextIsMacRoman) {
    DranulPrefs prefs(file(), QStringLiteral("520"));
    // A QString is stored in MacRoman: é becomes 0x8e, and the check mark, which has no MacRoman
    // form, becomes '?'.
    prefs.setValue(QStringLiteral("Key"), QStringLiteral("caf\u00e9 \u2713"));
    // Differs from "Key" only in case, and is stored as a separate value.
    prefs.setValue(QStringLiteral("key"), "literal");
    prefs.writeToFile();
    // The first record starts at byte 0: name("Key") is 1 + 3 bytes, then 1 type byte, a 4-byte
    // count of 6, and 6 value bytes, stored scrambled.
    EXPECT_EQ(load(path()).left(1 + 3 + 1 + 4 + 6), name("Key") + char(8) + int32(6) + scrambled("caf\x8e ?"));
    DranulPrefs again(file(), QStringLiteral("520"));
    EXPECT_EQ(again.getStrValue(QStringLiteral("Key")), QByteArray("caf\x8e ?"));
    EXPECT_EQ(again.getStrValue(QStringLiteral("key")), QByteArray("literal"));
}

TEST_F(DranulPrefsRead, OverlongKeyIsRefused) {
    DranulPrefs prefs(file(), QStringLiteral("520"));
    EXPECT_NO_THROW(prefs.setValue(QString(255, QLatin1Char('k')), 1));
    // Keys are limited to 255 characters, and a longer one is refused when it is set, not when the
    // file is written.
    EXPECT_THROW(prefs.setValue(QString(256, QLatin1Char('k')), 1), fw::OutOfBoundsException);
}

// Damaged and hostile files: every length, count, bound and offset is checked
// before it is used, and each one gives the same clean refusal.
TEST_F(DranulPrefsRead, DamagedFilesAreRefusedCleanly) {
    // Each damaged case starts with this readable record, so the damage comes after parsing has
    // already begun.
    const QByteArray ok = recInt("N", 1);
    QByteArray truncatedEntry = fileOf({{"520", ok}});
    // The inserted byte lands where another directory entry would begin, and its name length of
    // 127 runs past the end of the file.
    truncatedEntry.insert(truncatedEntry.size() - 4, char(0x7F));  // name length runs past the file

    struct Case {
        const char* what;
        QByteArray file;
    };
    const std::vector<Case> cases = {
        {"string count of 4 GiB", fileOf({{"520", ok + name("S") + char(8) + int32(-1)}})},
        {"string count past the section end",
         fileOf({{"520", ok + name("S") + char(8) + int32(5) + "abc"}, {"310", recBool("B", true) + "xx"}})},
        {"array bound below -1", fileOf({{"520", ok + name("A") + char(20) + int32(-2)}})},
        {"array bound of 2^31 - 1", fileOf({{"520", ok + name("A") + char(20) + int32(0x7FFFFFFF)}})},
        {"array longer than its section", fileOf({{"520", ok + name("A") + char(20) + int32(2) + int32(1) + int32(2)}})},
        {"array without its bound", fileOf({{"520", ok + name("A") + char(20) + bytes({0, 0})}})},
        {"key past the section end", fileOf({{"520", ok + char(40) + "abc"}})},
        {"integer cut short", fileOf({{"520", ok + name("I") + char(2) + bytes({0, 0})}})},
        {"double cut short", fileOf({{"520", ok + name("D") + char(5) + int32(0)}})},
        {"record without its type code", fileOf({{"520", ok + name("T")}})},
        {"directory entry runs past the file", truncatedEntry},
        {"section ends before it starts",
         recBool("A", true) + ok + name("310") + int32(3) + name("520") + int32(2) + name("x") + int32(qint32(4 + ok.size()))},
        {"section ends inside the directory", ok + name("520") + int32(qint32(ok.size()) + 2) + name("x") + int32(qint32(ok.size()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save(path(), c.file);
        EXPECT_THROW(DranulPrefs(file(), QStringLiteral("520")), fw::UnsupportedFormatException);
        // A store that also names an import section checks the file in the same way.
        EXPECT_THROW(DranulPrefs(file(), QStringLiteral("520"), QStringLiteral("310")), fw::UnsupportedFormatException);
    }
}

TEST_F(DranulPrefsRead, IntegerArraysPassThroughBitForBit) {
    const QByteArray section = recArray("Three", {2, 1, -7}) + recArray("Empty", {}) + recInt("N", 1);
    // An empty array is stored with a bound of -1.
    EXPECT_EQ(recArray("Empty", {}).right(4), bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    // After name("Three") (6 bytes) and the type byte, the bound of 2 for three elements sits at
    // offset 7.
    EXPECT_EQ(recArray("Three", {2, 1, -7}).mid(7, 4), int32(2));
    const QByteArray original = fileOf({{"520", section}});
    save(path(), original);
    {
        DranulPrefs prefs(file(), QStringLiteral("520"));
        // Writing a store that was read and not changed must reproduce the file byte for byte.
        prefs.writeToFile();
    }
    EXPECT_EQ(load(path()), original);
}

// A long value (a catalog's picture) is read no further than its first bytes
// until it is asked for, and then from the file as it is: one changed or cut
// short by another program meanwhile gives what it now holds, or nothing.
TEST_F(DranulPrefsRead, LongStringsStayInTheFileUntilAskedFor) {
    const struct {
        qsizetype length;
        bool leftInFile;
    } cases[] = {{511, false}, {512, true}, {70000, true}};
    for (const auto& [length, leftInFile] : cases) {
        SCOPED_TRACE(length);
        QByteArray value(length, '\0');
        // A varied byte pattern, so that a read from the wrong offset shows up as a mismatch.
        for (qsizetype i = 0; i < length; ++i) value[i] = char((i * 7 + 3) & 0xFF);
        const QByteArray before = recString("Before", "short") + recInt("N", 1);
        const QByteArray section = before + recString("Long", value) + recString("After", "short too");
        save(path(), fileOf({{"520", section}}));
        // Offset of the value's first byte: the section starts at 0, followed by the name, 1 type
        // byte and the 4-byte count; for "Long" that is before.size() + 5 + 1 + 4.
        const qsizetype valueAt = before.size() + name("Long").size() + 1 + 4;

        DranulPrefs prefs(file(), QStringLiteral("520"));
        QByteArray head;
        // Fills head with the first kHeadBytes of the value, whether or not the value is left in
        // the file.
        const StoredBytes stored = prefs.getStoredValue(QStringLiteral("Long"), &head);
        EXPECT_EQ(stored.inFile(), leftInFile);
        EXPECT_EQ(stored.size(), length);
        EXPECT_EQ(head, value.left(DranulPrefs::kHeadBytes));
        EXPECT_EQ(prefs.getStrValue(QStringLiteral("Long")), value);
        EXPECT_EQ(prefs.getStrValue(QStringLiteral("After")), QByteArray("short too"));
        int seen = 0;
        // forEachRecord also reports values left in the file, and stringOf reads the bytes for
        // such a record.
        prefs.forEachRecord([&](const DranulPrefs::RecordView& record) {
            if (record.key != "Long") return;
            ++seen;
            EXPECT_EQ(record.size, length);
            EXPECT_EQ(prefs.stringOf(record), value);
        });
        EXPECT_EQ(seen, 1);
        // The remaining steps apply only to values left in the file.
        if (!stored.inFile()) continue;

        // Changed in place, then cut short, by another program.
        {
            QFile changed(path());
            ASSERT_TRUE(changed.open(QIODevice::ReadWrite) && changed.seek(valueAt + 100));
            // Writes the scrambled form on disk, so reading it back must give the plain "changed"
            // at index 100 of the value.
            ASSERT_EQ(changed.write(scrambled("changed")), 7);
        }
        QByteArray now = value;
        now.replace(100, 7, "changed");
        // A value left in the file is read from the file at every call, not from an earlier copy.
        EXPECT_EQ(prefs.getStrValue(QStringLiteral("Long")), now);
        EXPECT_EQ(stored.read(), now);
        // Cuts the file 10 bytes into the value; the value then reads back empty, not partial.
        ASSERT_EQ(::truncate(QFile::encodeName(path()).constData(), valueAt + 10), 0);
        EXPECT_EQ(prefs.getStrValue(QStringLiteral("Long")), QByteArray());
        EXPECT_EQ(stored.read(), QByteArray());
        EXPECT_EQ(prefs.getStrValue(QStringLiteral("After")), QByteArray("short too")) << "read with the rest";
    }
}

// Same fixture, under a separate name for the import tests.
class DranulPrefsImport : public DranulPrefsRead {};

TEST_F(DranulPrefsImport, OlderSectionIsImportedAndWrittenInTheCurrentForm) {
    // recString16 writes the older record form, which has a 16-bit count.
    const QByteArray older = recInt("KeyHowManyFolders", 1) + recString16("KeyFolderPath1", "/home/user/Old");
    save(path(), fileOf({{"310", older}}));

    DranulPrefs prefs(file(), QStringLiteral("520"), QStringLiteral("310"));
    // The current section "520" is absent, so the store reads "310" instead, using the older form.
    EXPECT_TRUE(prefs.Imported());
    EXPECT_EQ(prefs.getIntValue(QStringLiteral("KeyHowManyFolders")), 1);
    EXPECT_EQ(prefs.getStrValue(QStringLiteral("KeyFolderPath1")), QByteArray("/home/user/Old"));
    const QByteArray current = recInt("KeyHowManyFolders", 1) + recString("KeyFolderPath1", "/home/user/Old");
    // The file is checked while the store is still alive, so the import writes at construction:
    // the older section stays and "520" is appended in the current form.
    EXPECT_EQ(load(path()), fileOf({{"310", older}, {"520", current}}));
}

TEST_F(DranulPrefsImport, OlderFormIsReadOnlyWhenImporting) {
    // Read in the current form, the 16-bit count and the first string bytes
    // make a 32-bit count that runs past the section.
    save(path(), fileOf({{"310", recString16("S", "abc")}}));
    // With no import name, "310" is read in the current form and is refused.
    EXPECT_THROW(DranulPrefs(file(), QStringLiteral("310")), fw::UnsupportedFormatException);
}

TEST_F(DranulPrefsImport, OlderCountOf32768AndMoreIsUnsigned) {
    // 40000 is more than a signed 16-bit count can hold.
    const QByteArray big(40000, 'x');
    save(path(), fileOf({{"310", recString16("S", big)}}));
    DranulPrefs prefs(file(), QStringLiteral("520"), QStringLiteral("310"));
    EXPECT_EQ(prefs.getStrValue(QStringLiteral("S")), big);
}

TEST_F(DranulPrefsImport, NothingIsImportedWhenCurrentSectionHasValuesOrBothAreEmpty) {
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"current has values", fileOf({{"310", recString16("S", "old")}, {"520", recString("S", "new")}})},
        {"both absent", fileOf({{"264", recInt("N", 1)}})},
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        save(path(), content);
        {
            DranulPrefs prefs(file(), QStringLiteral("520"), QStringLiteral("310"));
            EXPECT_FALSE(prefs.Imported());
            // When the current section has values, the store sees its "new" value; when both
            // sections are absent, the store is empty.
            EXPECT_EQ(prefs.getStrValue(QStringLiteral("S")), QByteArray(prefs.isEmpty() ? "" : "new"));
        }
        // Checked after the store is released: without an import, the file is left as it was.
        EXPECT_EQ(load(path()), content);
    }
}

}  // namespace
