/*
 * Checks PreferenceDomain, which keeps typed settings (32-bit integers, doubles, booleans) for a
 * maker and product in a file at XDG_CONFIG_HOME/<maker>/<product>.conf. Set values are held in
 * the object and read back at once, but reach the file only at Sync. Sync merges them with the
 * keys already on disk, writes a new file beside the old one and renames it over, keeping owner
 * and mode. It refuses links and anything that is not a plain file, and a failed Sync keeps the
 * values for a retry. Values of unknown form read as zero or false, and the folders follow the
 * environment at every call.
 */
#include "platform/AppFolders.h"
#include "support/FileSystemTestSupport.h"
#include "platform/PreferenceDomain.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <sys/stat.h>

using plat::PreferenceDomain;

namespace {

const QString kMaker = QStringLiteral("Dranul");
const QString kProduct = QStringLiteral("Veilnest");

class PreferenceDomainTest : public ::testing::Test {
protected:
    // Each test gets its own XDG folders; they are put back afterwards.
    testsupport::TemporaryHome mHome;

    // A fresh object on each call, so reading through it shows what the file holds rather than
    // what another object has only set.
    static PreferenceDomain Domain() { return PreferenceDomain(kMaker, kProduct); }
    // Read from the environment each time, so it follows the qputenv calls in
    // FoldersFollowTheEnvironment.
    static QString ConfigFolder() { return QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Dranul"); }
    static QString ConfigFile() { return ConfigFolder() + QStringLiteral("/Veilnest.conf"); }

    // Writes raw text past the class, to plant values it would never write itself.
    static void WriteConfig(const QByteArray& text) {
        QDir().mkpath(ConfigFolder());
        QFile file(ConfigFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static QByteArray ReadConfig() {
        QFile file(ConfigFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Returns 0 when stat fails, which the callers take as no file.
    static ino_t InodeOf(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
};

TEST_F(PreferenceDomainTest, FileLivesInConfigHome) {
    EXPECT_EQ(Domain().FilePath(), ConfigFile());
}

TEST_F(PreferenceDomainTest, TypedValuesSurviveTheFile) {
    // The integer extremes, and doubles that need every digit: 0.1 has no exact binary form,
    // 1e-300 and 1e308 sit near the ends of the range, and infinity must survive as text too.
    constexpr qint32 kMin = std::numeric_limits<qint32>::min();
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    const qint32 ints[] = {0, 1, -1, kMin, kMax};
    const double doubles[] = {0.0, 0.1, -2.5, 3786912000.25, 1e-300, 1e308, std::numeric_limits<double>::infinity()};
    {
        PreferenceDomain domain = Domain();
        for (size_t i = 0; i < std::size(ints); ++i) domain.SetInt32(QStringLiteral("int%1").arg(i), ints[i]);
        for (size_t i = 0; i < std::size(doubles); ++i) domain.SetDouble(QStringLiteral("double%1").arg(i), doubles[i]);
        domain.SetBoolean(QStringLiteral("yes"), true);
        domain.SetBoolean(QStringLiteral("no"), false);
        ASSERT_TRUE(domain.Sync());
    }
    const PreferenceDomain domain = Domain();
    for (size_t i = 0; i < std::size(ints); ++i) {
        const QString key = QStringLiteral("int%1").arg(i);
        EXPECT_EQ(domain.Int32Value(key), ints[i]);
        EXPECT_TRUE(domain.IsNumber(key));
    }
    for (size_t i = 0; i < std::size(doubles); ++i) {
        const QString key = QStringLiteral("double%1").arg(i);
        EXPECT_EQ(domain.DoubleValue(key), doubles[i]) << key.toStdString();  // exact: no digits lost
        EXPECT_TRUE(domain.IsNumber(key));
    }
    EXPECT_TRUE(domain.BooleanValue(QStringLiteral("yes")));
    EXPECT_FALSE(domain.BooleanValue(QStringLiteral("no")));
    // A boolean is stored as its own kind and is not counted as a number.
    EXPECT_FALSE(domain.IsNumber(QStringLiteral("yes")));
}

TEST_F(PreferenceDomainTest, MissingAndForeignValuesReadAsZero) {
    // Values this class writes carry a kind prefix such as int:, as the WinTop=int:2 check further
    // down shows. Each line here breaks that form: a word with no prefix, a bare number, trailing
    // junk, 2147483648 (one past qint32's largest value 2147483647), a bool word of another form,
    // and a list of two values.
    WriteConfig("[General]\n"
                "LastUpdateCheck=yesterday\n"
                "PlainNumber=5\n"
                "BadInt=int:12abc\n"
                "TooBig=int:2147483648\n"
                "BadBool=bool:yes\n"
                "List=int:1, int:2\n");
    const PreferenceDomain domain = Domain();
    const QString keys[] = {QStringLiteral("Missing"), QStringLiteral("LastUpdateCheck"), QStringLiteral("PlainNumber"),
                            QStringLiteral("BadInt"),  QStringLiteral("TooBig"),          QStringLiteral("BadBool"),
                            QStringLiteral("List")};
    // Together with the missing key, every one of them must read as 0, 0.0 and false and not count
    // as a number.
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(domain.Int32Value(key), 0);
        EXPECT_EQ(domain.DoubleValue(key), 0.0);
        EXPECT_FALSE(domain.BooleanValue(key));
        EXPECT_FALSE(domain.IsNumber(key));
    }
}

TEST_F(PreferenceDomainTest, ReadingAnotherKind) {
    PreferenceDomain domain = Domain();
    domain.SetInt32(QStringLiteral("int"), -7);
    domain.SetDouble(QStringLiteral("fraction"), -2.9);
    domain.SetDouble(QStringLiteral("huge"), 1e12);
    domain.SetDouble(QStringLiteral("nan"), std::nan(""));
    domain.SetBoolean(QStringLiteral("bool"), true);

    // An integer widens to a double exactly, but is never taken as a boolean.
    EXPECT_EQ(domain.DoubleValue(QStringLiteral("int")), -7.0);
    EXPECT_FALSE(domain.BooleanValue(QStringLiteral("int")));
    // A double read as an integer is cut toward zero, so -2.9 gives -2. 1e12 lies beyond qint32's
    // range and NaN has no integer, so both give 0.
    EXPECT_EQ(domain.Int32Value(QStringLiteral("fraction")), -2);
    EXPECT_EQ(domain.Int32Value(QStringLiteral("huge")), 0);
    EXPECT_EQ(domain.Int32Value(QStringLiteral("nan")), 0);
    // NaN still counts as a number even though it reads as integer 0.
    EXPECT_TRUE(domain.IsNumber(QStringLiteral("nan")));
    EXPECT_EQ(domain.Int32Value(QStringLiteral("bool")), 0);
    EXPECT_EQ(domain.DoubleValue(QStringLiteral("bool")), 0.0);
}

TEST_F(PreferenceDomainTest, ValuesReachTheFileOnlyAtSync) {
    PreferenceDomain writer = Domain();
    writer.SetInt32(QStringLiteral("LaunchedTimes"), 3);
    // The second set replaces the first in memory; only 4 reaches the file.
    writer.SetInt32(QStringLiteral("LaunchedTimes"), 4);
    EXPECT_EQ(writer.Int32Value(QStringLiteral("LaunchedTimes")), 4) << "what was set reads back at once";
    // Another object reads the file, which has nothing yet.
    EXPECT_EQ(Domain().Int32Value(QStringLiteral("LaunchedTimes")), 0);
    ASSERT_TRUE(writer.Sync());
    EXPECT_EQ(Domain().Int32Value(QStringLiteral("LaunchedTimes")), 4);

    // A later write keeps the keys it doesn't touch.
    PreferenceDomain second = Domain();
    // This object never set LaunchedTimes, so its Sync must take that key over from the file
    // rather than drop it.
    second.SetBoolean(QStringLiteral("AutoCheckForUpdates"), true);
    ASSERT_TRUE(second.Sync());
    EXPECT_EQ(Domain().Int32Value(QStringLiteral("LaunchedTimes")), 4);
    EXPECT_TRUE(Domain().BooleanValue(QStringLiteral("AutoCheckForUpdates")));
}

TEST_F(PreferenceDomainTest, FailedSyncIsReportedAndRetried) {
    // The maker's folder can't be made: a file has its name.
    QFile blocker(ConfigFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    PreferenceDomain domain = Domain();
    domain.SetInt32(QStringLiteral("WinLeft"), 40);
    // Each failed Sync keeps the set value pending instead of discarding it.
    EXPECT_FALSE(domain.Sync());
    EXPECT_FALSE(domain.Sync()) << "still failing";

    ASSERT_TRUE(QFile::remove(ConfigFolder()));
    EXPECT_TRUE(domain.Sync()) << "a failure doesn't stick to later writes";
    EXPECT_EQ(Domain().Int32Value(QStringLiteral("WinLeft")), 40) << "what failed to go out went with the retry";
}

TEST_F(PreferenceDomainTest, SyncReplacesTheFileWhole) {
    PreferenceDomain first = Domain();
    first.SetInt32(QStringLiteral("WinTop"), 1);
    ASSERT_TRUE(first.Sync());
    const ino_t before = InodeOf(ConfigFile());
    ASSERT_NE(before, ino_t(0));

    PreferenceDomain second = Domain();
    second.SetInt32(QStringLiteral("WinTop"), 2);
    ASSERT_TRUE(second.Sync());
    EXPECT_NE(InodeOf(ConfigFile()), before) << "written beside and renamed over, not rewritten in place";
    // Hidden files are listed too, so a dot-named temporary would be caught.
    EXPECT_EQ(QDir(ConfigFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Veilnest.conf")})
        << "no temporary or lock file left behind";
    EXPECT_TRUE(ReadConfig().contains("WinTop=int:2"));
}

TEST_F(PreferenceDomainTest, SettingsThatAreNoFileAreNeitherWaitedOnNorWrittenOver) {
    ASSERT_TRUE(QDir().mkpath(ConfigFolder()));
    // Each kind from fstest::kNonFiles is planted at the settings path in turn, with the folder
    // already there.
    for (const fstest::NonFile kind : fstest::kNonFiles) {
        SCOPED_TRACE(fstest::NameOf(kind));
        QFile::remove(ConfigFile());
        ASSERT_TRUE(fstest::MakeNonFile(kind, ConfigFile()));
        const mode_t made = fstest::KindAt(ConfigFile());
        // The FIFO case is the one that could hang: opening a FIFO for reading blocks until a
        // writer comes, so the settings path must not be opened that way.
        fstest::FifoWatch watch(ConfigFile());
        PreferenceDomain domain = Domain();
        // Reading gives the default 0 instead of an error.
        EXPECT_EQ(domain.Int32Value(QStringLiteral("LaunchedTimes")), 0);
        domain.SetInt32(QStringLiteral("LaunchedTimes"), 3);
        EXPECT_FALSE(domain.Sync());
        EXPECT_EQ(domain.Int32Value(QStringLiteral("LaunchedTimes")), 3) << "kept for the next try";
        EXPECT_EQ(watch.Waiters(), 0) << "the settings were opened and waited on";
        // Sync must neither replace nor remove what stands at the path.
        EXPECT_EQ(fstest::KindAt(ConfigFile()), made);
    }
}

TEST_F(PreferenceDomainTest, SyncKeepsTheFilesOwnerAndModeAndNeverWritesThroughALink) {
    WriteConfig("[General]\nWinTop=int:1\n");
    ASSERT_EQ(::chmod(QFile::encodeName(ConfigFile()).constData(), 0640), 0);
    // Handing the file to nobody can fail, so the owner is checked only when it worked.
    const bool otherOwner = fstest::GiveToNobody(ConfigFile());
    PreferenceDomain domain = Domain();
    domain.SetInt32(QStringLiteral("WinTop"), 2);
    ASSERT_TRUE(domain.Sync());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ConfigFile()).constData(), &st), 0);
    // Only the permission bits are compared; the mask 07777 takes away the file-kind bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (otherOwner) {
        EXPECT_EQ(st.st_uid, fstest::kNobody);
    }
    EXPECT_EQ(Domain().Int32Value(QStringLiteral("WinTop")), 2);

    // Settings kept elsewhere behind a link: read, but never written through.
    const QString elsewhere = ConfigFolder() + QStringLiteral("/elsewhere.conf");
    ASSERT_TRUE(QFile::rename(ConfigFile(), elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, ConfigFile()));
    // The linked file's bytes before the refused Sync, to show that nothing was written through
    // the link.
    const QByteArray linked = fstest::ReadFile(elsewhere);
    PreferenceDomain linkedDomain = Domain();
    EXPECT_EQ(linkedDomain.Int32Value(QStringLiteral("WinTop")), 2);
    linkedDomain.SetInt32(QStringLiteral("WinTop"), 3);
    // Reading follows the link, but Sync fails instead of replacing the link or writing to its
    // target.
    EXPECT_FALSE(linkedDomain.Sync());
    EXPECT_EQ(fstest::KindAt(ConfigFile()), mode_t(S_IFLNK));
    EXPECT_EQ(fstest::ReadFile(elsewhere), linked);
    QStringList entries = QDir(ConfigFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.sort();
    EXPECT_EQ(entries, QStringList({QStringLiteral("Veilnest.conf"), QStringLiteral("elsewhere.conf")}));
}

TEST_F(PreferenceDomainTest, WhatKilledWritesLeftGoesWithTheNextSync) {
    ASSERT_TRUE(QDir().mkpath(ConfigFolder()));
    // The settings file's name plus a dot and six characters counts as a killed write's temporary
    // and must go. A .bak suffix, a seven-character suffix and another file's name must all stay.
    const QString leftover = ConfigFile() + QStringLiteral(".Ab12Cd");
    const QStringList others = {QStringLiteral("Veilnest.conf.bak"), QStringLiteral("Veilnest.conf.Ab12Cde"),
                                QStringLiteral("Other.conf.Ab12Cd")};
    ASSERT_TRUE(fstest::WriteFile(leftover, "[General]\nWinTop=int:1\n"));
    for (const QString& name : others) ASSERT_TRUE(fstest::WriteFile(ConfigFolder() + u'/' + name, "kept"));

    PreferenceDomain domain = Domain();
    domain.SetInt32(QStringLiteral("WinTop"), 2);
    ASSERT_TRUE(domain.Sync());
    QStringList expected = others;
    expected << QStringLiteral("Veilnest.conf");
    expected.sort();
    QStringList entries = QDir(ConfigFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.sort();
    EXPECT_EQ(entries, expected);
}

// AppFolders puts data under XDG_DATA_HOME and preferences under XDG_CONFIG_HOME, each followed by
// maker then product, and reads the variables at every call.
TEST_F(PreferenceDomainTest, FoldersFollowTheEnvironment) {
    const QString dataHome = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    const QString configHome = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    EXPECT_EQ(plat::AppFolders::ApplicationSupport(kMaker, kProduct), dataHome + QStringLiteral("/Dranul/Veilnest"));
    EXPECT_EQ(plat::AppFolders::Preferences(kMaker, kProduct), configHome + QStringLiteral("/Dranul/Veilnest"));

    testsupport::ScratchFolder elsewhere;
    qputenv("XDG_DATA_HOME", QFile::encodeName(elsewhere.FilePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(elsewhere.FilePath(QStringLiteral("config"))));
    EXPECT_EQ(plat::AppFolders::ApplicationSupport(kMaker, kProduct),
              elsewhere.FilePath(QStringLiteral("data/Dranul/Veilnest")));
    EXPECT_EQ(plat::AppFolders::Preferences(kMaker, kProduct),
              elsewhere.FilePath(QStringLiteral("config/Dranul/Veilnest")));

    // A domain made after the change writes its file under the new folder, making the folders it
    // needs on the way.
    PreferenceDomain domain = Domain();
    EXPECT_EQ(domain.FilePath(), elsewhere.FilePath(QStringLiteral("config/Dranul/Veilnest.conf")));
    domain.SetBoolean(QStringLiteral("ShowOnDoubleClick"), true);
    ASSERT_TRUE(domain.Sync());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.FilePath(QStringLiteral("config/Dranul/Veilnest.conf"))));
}

}  // namespace
