/*
 * Tests AppSettings as it reads and writes AppState through a PreferenceDomain, saves the catalog
 * and the settings together, and takes over values from the old settings file. Each test starts
 * with the maker's data and config folders removed and a fresh AppState. relaunch() stands for a
 * new run by swapping in another state, and freshDomain() reads only what reached the disk, so
 * checks made through it see the stored result. The kIntegers and kBooleans tables pair each key
 * with its AppState member, so loops cover every key of each type.
 */
#include "model/AppSettings.h"

#include "support/DranulPrefsTestFiles.h"
#include "model/AppState.h"
#include "model/DranulPrefs.h"
#include "model/FoldersCatalog.h"
#include "support/FileSystemTestSupport.h"
#include "platform/PreferenceDomain.h"
#include "platform/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <limits>

#include <gtest/gtest.h>

namespace {

// The old file sits under the config home, while the catalog sits under the data home.
QString oldPreferencesPath() { return plat::Xdg::ConfigHome() + QStringLiteral("/Dranul/Veilnest/Preferences"); }
QString catalogPath() { return plat::Xdg::DataHome() + QStringLiteral("/Dranul/Veilnest/Application Settings"); }

// The integer settings with the state property that holds each.
const struct {
    const char* key;
    qint32 AppState::*field;
} kIntegers[] = {
    {"PrefsWinLeft", &AppState::PrefsWinLeft}, {"PrefsWinTop", &AppState::PrefsWinTop},
    {"PrefsWinPane", &AppState::PrefsWinPane}, {"WinLeft", &AppState::winLeft},
    {"WinTop", &AppState::winTop},             {"WinWidth", &AppState::winWidth},
    {"WinHeight", &AppState::winHeight},       {"SelectedItem", &AppState::SelectedItem},
};
// The boolean settings, each paired with the state property that holds it; all of them read as
// false when their key is missing.
const struct {
    const char* key;
    bool AppState::*field;
} kBooleans[] = {
    {"ShowUpdateReminder", &AppState::showupdatereminder}, {"AutoCheckForUpdates", &AppState::autocheckforupdates},
    {"AllVisibleAtOpen", &AppState::AllVisibleAtOpen},     {"AllInvisibleAtQuit", &AppState::AllInvisibleAtQuit},
    {"ShowOnDoubleClick", &AppState::ShowOnDoubleClick},   {"ClearRecentsAtQuit", &AppState::ClearRecentsAtQuit},
};

class AppSettingsTest : public ::testing::Test {
protected:
    // Removing both maker folders keeps files from one test out of the next.
    void SetUp() override {
        QDir(plat::Xdg::DataHome() + QStringLiteral("/Dranul")).removeRecursively();
        QDir(plat::Xdg::ConfigHome() + QStringLiteral("/Dranul")).removeRecursively();
        state = std::make_unique<AppState>();
        // As the launch starts the state.
        state->ShowOnDoubleClick = true;
        state->lastupdatecheck = fw::Date(0);
    }
    void TearDown() override { state.reset(); }

    // Unlike SetUp, relaunch leaves ShowOnDoubleClick at its default. The returned reference stays
    // valid only until the next relaunch or TearDown.
    AppState& relaunch() {
        state.reset();
        state = std::make_unique<AppState>();
        state->lastupdatecheck = fw::Date(0);
        return *state;
    }
    // A fresh domain object reads only what reached the disk.
    static plat::PreferenceDomain freshDomain() { return plat::PreferenceDomain(QStringLiteral("Dranul"), QStringLiteral("Veilnest")); }

    std::unique_ptr<AppState> state;
};

// ReadSettings overwrites values already in the state: the 5, the 3, the true and SetUp's
// ShowOnDoubleClick all become zero or false when the domain holds no keys.
TEST_F(AppSettingsTest, EmptyDomainGivesZeroAndFalse) {
    state->winLeft = 5;
    state->SelectedItem = 3;
    state->autocheckforupdates = true;
    plat::PreferenceDomain domain = freshDomain();
    AppSettings::ReadSettings(*state, domain);
    EXPECT_EQ(state->launchedTimes, 0);
    for (const auto& i : kIntegers) EXPECT_EQ(state.get()->*i.field, 0) << i.key;
    for (const auto& b : kBooleans) EXPECT_FALSE(state.get()->*b.field) << b.key;
    ASSERT_TRUE(state->lastupdatecheck);
    EXPECT_EQ(state->lastupdatecheck->TotalSeconds(), 0.0);
    EXPECT_FALSE(AppSettings::StoredInfoTriangle(domain));
}

TEST_F(AppSettingsTest, EveryKeyIsWrittenWithItsTypeAndReadBack) {
    // Distinct values, negative ones among them.
    auto valueOf = [](size_t i) { return qint32(101 + i) * (i % 2 ? -1 : 1); };
    for (size_t i = 0; i < std::size(kIntegers); ++i) state.get()->*kIntegers[i].field = valueOf(i);
    for (const auto& b : kBooleans) state.get()->*b.field = true;
    state->launchedTimes = 6;
    // The fractional part shows that the time is stored as a double and not cut to whole seconds.
    state->lastupdatecheck = fw::Date(3786825600.75);
    state->InfoTriangleValue = true;
    plat::PreferenceDomain writer = freshDomain();
    ASSERT_TRUE(AppSettings::WriteSettings(*state, writer));

    // A second domain object reads the file, so these checks see the types that were written, not
    // values held in the writer's memory.
    plat::PreferenceDomain domain = freshDomain();
    for (const auto& i : kIntegers) {
        EXPECT_TRUE(domain.IsNumber(QLatin1String(i.key))) << i.key;
        // BooleanValue gives false for number entries even when they are nonzero, so this checks
        // that no integer was stored as a boolean.
        EXPECT_FALSE(domain.BooleanValue(QLatin1String(i.key))) << i.key;
    }
    for (const auto& b : kBooleans) {
        EXPECT_FALSE(domain.IsNumber(QLatin1String(b.key))) << b.key;
        EXPECT_TRUE(domain.BooleanValue(QLatin1String(b.key))) << b.key;
    }
    EXPECT_FALSE(domain.IsNumber(QStringLiteral("InfoTriangleValue")));
    EXPECT_EQ(domain.DoubleValue(QStringLiteral("LastUpdateCheck")), 3786825600.75);

    AppState& next = relaunch();
    AppSettings::ReadSettings(next, domain);
    // The write stored the run's count plus one (6 + 1); the read takes the stored count as it is.
    EXPECT_EQ(next.launchedTimes, 7);
    for (size_t i = 0; i < std::size(kIntegers); ++i) EXPECT_EQ(next.*kIntegers[i].field, valueOf(i)) << kIntegers[i].key;
    for (const auto& b : kBooleans) EXPECT_TRUE(next.*b.field) << b.key;
    EXPECT_EQ(next.lastupdatecheck->TotalSeconds(), 3786825600.75);
    EXPECT_TRUE(AppSettings::StoredInfoTriangle(domain));
    // The stored triangle value is read only through StoredInfoTriangle; ReadSettings leaves the
    // state's field false.
    EXPECT_FALSE(next.InfoTriangleValue) << "the window sets it when it closes";
}

TEST_F(AppSettingsTest, LaunchCountAdvancesOncePerRunAndTheReminderAfterTheFirst) {
    plat::PreferenceDomain domain = freshDomain();
    // An empty domain reads as a count of 0, which marks this as the first run. Both writes then
    // store 0 + 1, so the count goes up once per run however often the run saves.
    AppSettings::ReadSettings(*state, domain);
    ASSERT_TRUE(AppSettings::WriteSettings(*state, domain));
    ASSERT_TRUE(AppSettings::WriteSettings(*state, domain));  // a save during the run, then the quit
    EXPECT_TRUE(state->showupdatereminder);
    EXPECT_EQ(freshDomain().Int32Value(QStringLiteral("LaunchedTimes")), 1);
    EXPECT_TRUE(freshDomain().BooleanValue(QStringLiteral("ShowUpdateReminder")));

    AppState& second = relaunch();
    AppSettings::ReadSettings(second, domain);
    EXPECT_EQ(second.launchedTimes, 1);
    second.showupdatereminder = false;
    ASSERT_TRUE(AppSettings::WriteSettings(second, domain));
    EXPECT_EQ(freshDomain().Int32Value(QStringLiteral("LaunchedTimes")), 2);
    EXPECT_FALSE(freshDomain().BooleanValue(QStringLiteral("ShowUpdateReminder"))) << "only the first run sets it";
}

// A count that has reached the largest number a stored integer holds stays
// there rather than turning negative (which would read as never launched).
TEST_F(AppSettingsTest, LaunchCountStopsAtTheLargestStoredNumber) {
    // Writing kLargest - 1 stores kLargest. The next run reads kLargest and writes kLargest again
    // instead of wrapping round, and since the count is not zero the reminder is not set.
    constexpr qint32 kLargest = std::numeric_limits<qint32>::max();
    plat::PreferenceDomain domain = freshDomain();
    state->launchedTimes = kLargest - 1;
    ASSERT_TRUE(AppSettings::WriteSettings(*state, domain));
    EXPECT_EQ(freshDomain().Int32Value(QStringLiteral("LaunchedTimes")), kLargest);

    AppState& next = relaunch();
    AppSettings::ReadSettings(next, domain);
    ASSERT_EQ(next.launchedTimes, kLargest);
    ASSERT_TRUE(AppSettings::WriteSettings(next, domain));
    EXPECT_EQ(freshDomain().Int32Value(QStringLiteral("LaunchedTimes")), kLargest);
    EXPECT_FALSE(next.showupdatereminder) << "not a first run";
}

// Each value is written raw with QSettings. Only the two typed-number forms give a time; the plain
// string and the boolean both read as 0.
TEST_F(AppSettingsTest, LastUpdateCheckIsTakenOnlyFromANumber) {
    const struct {
        const char* stored;
        double expected;
    } cases[] = {{"hello", 0.0}, {"bool:true", 0.0}, {"int:42", 42.0}, {"double:1234.5", 1234.5}};
    for (const auto& c : cases) {
        {
            QSettings raw(freshDomain().FilePath(), QSettings::IniFormat);
            raw.setValue(QStringLiteral("LastUpdateCheck"), QString::fromLatin1(c.stored));
        }
        AppState& app = relaunch();
        plat::PreferenceDomain domain = freshDomain();
        AppSettings::ReadSettings(app, domain);
        EXPECT_EQ(app.lastupdatecheck->TotalSeconds(), c.expected) << c.stored;
    }
}

// Also after a launch that found the catalog damaged: once it is set aside,
// this launch's list and settings are saved as any other's.
TEST_F(AppSettingsTest, SaveWritesTheCatalogThenTheSettings) {
    // Each round clears the catalog and the settings file so the two cases start alike. In the
    // damaged case the launch finds garbage, flags CatalogLoadFailed and moves the file away from
    // catalogPath.
    for (const bool damagedAtLaunch : {false, true}) {
        SCOPED_TRACE(damagedAtLaunch ? "damaged catalog at launch" : "no catalog at launch");
        QDir(plat::Xdg::DataHome() + QStringLiteral("/Dranul")).removeRecursively();
        QFile::remove(freshDomain().FilePath());
        relaunch();
        if (damagedAtLaunch) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(catalogPath()).absolutePath()));
            kvfile::save(catalogPath(), "not a catalog, not a catalog");
        }
        FoldersManagement::GetFoldersInfo();
        ASSERT_EQ(state->CatalogLoadFailed, damagedAtLaunch);
        ASSERT_FALSE(QFileInfo::exists(catalogPath()));
        // RequirePassword is set so the check below can find it in the written catalog under
        // section "520".
        state->RequirePassword = true;
        plat::PreferenceDomain domain = freshDomain();
        const AppSettings::SaveReport report = AppSettings::SaveAll(*state, domain);
        EXPECT_TRUE(report.ok()) << report.failure.toStdString();
        EXPECT_TRUE(report.catalogWritten);
        EXPECT_TRUE(report.settingsWritten);
        EXPECT_TRUE(DranulPrefs(fw::FolderItem(catalogPath()), QStringLiteral("520"))
                        .getBoolValue(QStringLiteral("KeyRequirePasswordcheckboxValue")));
        // A count of 1 shows that the settings written belong to a relaunched state whose count
        // started at zero.
        EXPECT_EQ(freshDomain().Int32Value(QStringLiteral("LaunchedTimes")), 1);
    }
}

// A folder stands in the older catalog's place, so GetFoldersInfo flags the write as refused.
// SaveAll then skips the catalog but still counts as ok, still writes the settings, and leaves the
// older folder where it was.
TEST_F(AppSettingsTest, CatalogThatCouldNotBeSetAsideKeepsOnlyTheListFromBeingSaved) {
    // An older catalog that can't be taken over: a list saved now would take its place.
    const QString older = plat::Xdg::ConfigHome() + QStringLiteral("/Dranul/Veilnest/Application Settings");
    ASSERT_TRUE(QDir().mkpath(older));
    FoldersManagement::GetFoldersInfo();
    ASSERT_TRUE(state->CatalogWriteRefused);
    state->winLeft = 77;
    plat::PreferenceDomain domain = freshDomain();
    const AppSettings::SaveReport report = AppSettings::SaveAll(*state, domain);
    EXPECT_TRUE(report.ok()) << "the user was told at launch";
    EXPECT_FALSE(report.catalogWritten);
    EXPECT_TRUE(report.settingsWritten);
    EXPECT_FALSE(QFileInfo::exists(catalogPath()));
    EXPECT_TRUE(QFileInfo(older).isDir());
    EXPECT_EQ(freshDomain().Int32Value(QStringLiteral("WinLeft")), 77);
}

TEST_F(AppSettingsTest, FailuresAreReportedAndDoNotStopTheOtherWrite) {
    // A file where the catalog's folder should be: the catalog can't be written.
    ASSERT_TRUE(QDir().mkpath(plat::Xdg::DataHome()));
    // A plain file named like the maker folder keeps the catalog's folder from being made; the
    // settings, stored elsewhere, are written anyway.
    kvfile::save(plat::Xdg::DataHome() + QStringLiteral("/Dranul"), "in the way");
    plat::PreferenceDomain domain = freshDomain();
    AppSettings::SaveReport report = AppSettings::SaveAll(*state, domain);
    EXPECT_FALSE(report.ok());
    EXPECT_FALSE(report.catalogWritten);
    EXPECT_TRUE(report.settingsWritten);
    QFile::remove(plat::Xdg::DataHome() + QStringLiteral("/Dranul"));

    // A folder where the settings file should be: the settings can't be written.
    QFile::remove(domain.FilePath());
    ASSERT_TRUE(QDir().mkpath(domain.FilePath()));
    // With the blocking file gone the catalog is written again. Only the settings fail, and the
    // failure text is kCantWritePreferences.
    report = AppSettings::SaveAll(*state, domain);
    EXPECT_TRUE(report.catalogWritten);
    EXPECT_FALSE(report.settingsWritten);
    EXPECT_EQ(report.failure, AppSettings::kCantWritePreferences());
}

// --- Taking over the old settings file ---------------------------------------

// The old file's values, one per old key, distinct from each other.
void putOldSettings(const QString& section, bool withWindowKeys = true) {
    // Makes the old file's folder, then writes one distinct value per old key into the given
    // section. withWindowKeys leaves out the window position and size keys and the selected item.
    QDir().mkpath(QFileInfo(oldPreferencesPath()).absolutePath());
    DranulPrefs store(fw::FolderItem(oldPreferencesPath()), section);
    store.setValue(QStringLiteral("KeyLaunchedTimes"), qint32(4));
    store.setValue(QStringLiteral("KeyShowUpdateReminder"), true);
    store.setValue(QStringLiteral("KeyAutoCheckForUpdates"), true);
    store.setValue(QStringLiteral("KeyLastUpdateCheck"), 3786825600.5);
    store.setValue(QStringLiteral("KeyAllVisibleAtOpen"), true);
    store.setValue(QStringLiteral("KeyAllInvisibleAtQuit"), true);
    store.setValue(QStringLiteral("KeyShowOnDoubleClick"), true);
    store.setValue(QStringLiteral("KeyClearRecentsAtQuit"), true);
    if (withWindowKeys) {
        store.setValue(QStringLiteral("KeyPrefsWinLeft"), qint32(11));
        store.setValue(QStringLiteral("KeyPrefsWinTop"), qint32(12));
        store.setValue(QStringLiteral("KeyPrefsWinPane"), qint32(2));
        store.setValue(QStringLiteral("KeyWinLeft"), qint32(-40));
        store.setValue(QStringLiteral("KeyWinTop"), qint32(50));
        store.setValue(QStringLiteral("KeyWinWidth"), qint32(640));
        store.setValue(QStringLiteral("KeyWinHeight"), qint32(480));
        store.setValue(QStringLiteral("SelectedItem"), qint32(7));
    }
    store.setValue(QStringLiteral("KeyInfoTriangleValue"), true);
    store.setValue(QStringLiteral("KeyRequirePasswordcheckboxValue"), true);
}

// Checks the keys that every accepted section gives. "Updated" is no old key: it is the mark that
// the takeover has been done.
void expectAlwaysCopiedKeys(plat::PreferenceDomain& domain) {
    EXPECT_EQ(domain.Int32Value(QStringLiteral("LaunchedTimes")), 4);
    for (const char* key : {"ShowUpdateReminder", "AutoCheckForUpdates", "AllVisibleAtOpen", "AllInvisibleAtQuit",
                            "ShowOnDoubleClick", "ClearRecentsAtQuit", "InfoTriangleValue", "Updated"}) {
        EXPECT_TRUE(domain.BooleanValue(QLatin1String(key))) << key;
    }
    EXPECT_EQ(domain.DoubleValue(QStringLiteral("LastUpdateCheck")), 3786825600.5);
}

// Section "520" is the current one, so its window keys are copied too. The password flag goes into
// the state, not the domain.
TEST_F(AppSettingsTest, CurrentSectionOfTheOldFileIsCopiedWhole) {
    putOldSettings(QStringLiteral("520"));
    plat::PreferenceDomain domain = freshDomain();
    EXPECT_EQ(AppSettings::MigrateOldSettings(*state, domain), AppSettings::MigrationOutcome::Done);
    EXPECT_TRUE(state->RequirePassword);

    plat::PreferenceDomain stored = freshDomain();
    expectAlwaysCopiedKeys(stored);
    const struct {
        const char* key;
        qint32 value;
    } windowKeys[] = {{"PrefsWinLeft", 11}, {"PrefsWinTop", 12}, {"PrefsWinPane", 2}, {"WinLeft", -40},
                      {"WinTop", 50},       {"WinWidth", 640},   {"WinHeight", 480},  {"SelectedItem", 7}};
    for (const auto& w : windowKeys) EXPECT_EQ(stored.Int32Value(QLatin1String(w.key)), w.value) << w.key;
}

TEST_F(AppSettingsTest, OlderSectionsGiveEverythingButTheWindowKeys) {
    // These older sections give every key but the window ones. Each round removes the config
    // folder and relaunches, so no round sees another's files or state.
    for (const char* section : {"310", "264", "2.4.2", "2.4.1"}) {
        SCOPED_TRACE(section);
        QDir(plat::Xdg::ConfigHome() + QStringLiteral("/Dranul")).removeRecursively();
        AppState& app = relaunch();
        putOldSettings(QLatin1String(section));

        plat::PreferenceDomain domain = freshDomain();
        EXPECT_EQ(AppSettings::MigrateOldSettings(app, domain), AppSettings::MigrationOutcome::Done);
        EXPECT_TRUE(app.RequirePassword);
        plat::PreferenceDomain stored = freshDomain();
        expectAlwaysCopiedKeys(stored);
        for (const char* key : {"PrefsWinLeft", "PrefsWinTop", "PrefsWinPane", "WinLeft", "WinTop", "WinWidth",
                                "WinHeight", "SelectedItem"}) {
            EXPECT_FALSE(stored.IsNumber(QLatin1String(key))) << key;
        }
        DranulPrefs current(fw::FolderItem(oldPreferencesPath()), QStringLiteral("520"));
        // The takeover also writes the copied values into a new section "520" of the old file.
        EXPECT_EQ(current.getIntValue(QStringLiteral("KeyLaunchedTimes")), 4) << "the old file gains section 520";
    }
}

// Window keys missing from the old file are still stored, as the number 0.
TEST_F(AppSettingsTest, MissingOldKeysAreWrittenAsZeroOrFalse) {
    putOldSettings(QStringLiteral("520"), false);
    plat::PreferenceDomain domain = freshDomain();
    ASSERT_EQ(AppSettings::MigrateOldSettings(*state, domain), AppSettings::MigrationOutcome::Done);
    plat::PreferenceDomain stored = freshDomain();
    EXPECT_TRUE(stored.IsNumber(QStringLiteral("WinWidth")));
    EXPECT_EQ(stored.Int32Value(QStringLiteral("WinWidth")), 0);
    EXPECT_EQ(stored.Int32Value(QStringLiteral("SelectedItem")), 0);
}

TEST_F(AppSettingsTest, NothingToTakeOverStillMarksTheDomain) {
    // The unary + turns each capture-free lambda into a plain function pointer, so the list holds
    // one type.
    const auto setups = {
        +[] {},                                                                     // no maker folder
        +[] { QDir().mkpath(plat::Xdg::ConfigHome() + QStringLiteral("/Dranul")); },  // no product folder
        +[] { QDir().mkpath(QFileInfo(oldPreferencesPath()).absolutePath()); },       // no file
        +[] {  // a file with none of the sections
            QDir().mkpath(QFileInfo(oldPreferencesPath()).absolutePath());
            // "999" is none of the sections the takeover looks for.
            kvfile::save(oldPreferencesPath(), kvfile::fileOf({{"999", kvfile::recBool("KeyWinLeft", true)}}));
        },
    };
    // In every setup the takeover counts as done: the domain gains the mark but no launch count,
    // and the password flag stays off.
    for (const auto& setup : setups) {
        QDir(plat::Xdg::ConfigHome() + QStringLiteral("/Dranul")).removeRecursively();
        QFile::remove(freshDomain().FilePath());
        setup();
        AppState& app = relaunch();
        plat::PreferenceDomain domain = freshDomain();
        EXPECT_EQ(AppSettings::MigrateOldSettings(app, domain), AppSettings::MigrationOutcome::Done);
        EXPECT_TRUE(freshDomain().BooleanValue(QStringLiteral("Updated")));
        EXPECT_FALSE(freshDomain().IsNumber(QStringLiteral("LaunchedTimes")));
        EXPECT_FALSE(app.RequirePassword);
    }
}

// Once the domain holds the mark, the damaged file is not read. A valid "310" file afterwards is
// left byte for byte as it was, with no section "520" added and no password flag taken.
TEST_F(AppSettingsTest, MarkedDomainNeverOpensTheOldFile) {
    QDir().mkpath(QFileInfo(oldPreferencesPath()).absolutePath());
    kvfile::save(oldPreferencesPath(), "damaged old settings");
    plat::PreferenceDomain domain = freshDomain();
    domain.SetBoolean(QStringLiteral("Updated"), true);
    EXPECT_EQ(AppSettings::MigrateOldSettings(*state, domain), AppSettings::MigrationOutcome::AlreadyDone);

    QFile::remove(oldPreferencesPath());
    putOldSettings(QStringLiteral("310"));
    const QByteArray before = kvfile::load(oldPreferencesPath());
    EXPECT_EQ(AppSettings::MigrateOldSettings(*state, domain), AppSettings::MigrationOutcome::AlreadyDone);
    EXPECT_EQ(kvfile::load(oldPreferencesPath()), before) << "no import was written";
    EXPECT_FALSE(state->RequirePassword);
}

// A damaged old file gives Failed and leaves the domain unmarked. No settings file is created, so
// the next launch tries again.
TEST_F(AppSettingsTest, DamagedOldFileIsTriedAgainNextLaunch) {
    QDir().mkpath(QFileInfo(oldPreferencesPath()).absolutePath());
    kvfile::save(oldPreferencesPath(), "damaged old settings");
    plat::PreferenceDomain domain = freshDomain();
    EXPECT_EQ(AppSettings::MigrateOldSettings(*state, domain), AppSettings::MigrationOutcome::Failed);
    EXPECT_FALSE(domain.BooleanValue(QStringLiteral("Updated")));
    EXPECT_FALSE(QFileInfo::exists(domain.FilePath()));
    EXPECT_FALSE(state->RequirePassword);
}

// Each kind of non-file is rejected without being opened for reading: FifoWatch counts any process
// blocked on a FIFO. The kind at the path is checked afterwards to show that it was left as it
// was.
TEST_F(AppSettingsTest, OldFileThatIsNoFileIsTakenForDamagedAndNeverWaitedOn) {
    for (const fstest::NonFile kind : fstest::kNonFiles) {
        SCOPED_TRACE(fstest::NameOf(kind));
        QDir(plat::Xdg::ConfigHome() + QStringLiteral("/Dranul")).removeRecursively();
        QDir().mkpath(QFileInfo(oldPreferencesPath()).absolutePath());
        ASSERT_TRUE(fstest::MakeNonFile(kind, oldPreferencesPath()));
        const mode_t made = fstest::KindAt(oldPreferencesPath());
        plat::PreferenceDomain domain = freshDomain();
        {
            fstest::FifoWatch watch(oldPreferencesPath());
            EXPECT_EQ(AppSettings::MigrateOldSettings(*state, domain), AppSettings::MigrationOutcome::Failed);
            EXPECT_EQ(watch.Waiters(), 0) << "the old file was opened and waited on";
        }
        EXPECT_FALSE(domain.BooleanValue(QStringLiteral("Updated"))) << "the next launch tries again";
        EXPECT_EQ(fstest::KindAt(oldPreferencesPath()), made);
    }
}

// A folder at the settings path makes the write to disk fail. The mark and the copied values stay
// in this domain object, so ReadSettings still gets 640 and 4 for this run.
TEST_F(AppSettingsTest, FailedSyncKeepsTheCopiedValuesForThisRun) {
    putOldSettings(QStringLiteral("520"));
    plat::PreferenceDomain domain = freshDomain();
    ASSERT_TRUE(QDir().mkpath(domain.FilePath()));  // the settings file can't be written
    EXPECT_EQ(AppSettings::MigrateOldSettings(*state, domain), AppSettings::MigrationOutcome::SyncFailed);
    EXPECT_TRUE(domain.BooleanValue(QStringLiteral("Updated")));
    AppSettings::ReadSettings(*state, domain);
    EXPECT_EQ(state->winWidth, 640);
    EXPECT_EQ(state->launchedTimes, 4);
}

// The catalog is written while the state's password flag is off. Taking over the old file and then
// reading the catalog still leaves the flag on, so the catalog's missing value does not overwrite
// the old one.
TEST_F(AppSettingsTest, OldRequirePasswordSurvivesACatalogWithoutIt) {
    putOldSettings(QStringLiteral("520"));
    ASSERT_TRUE(FoldersManagement::SetFoldersInfo());  // a catalog whose flag is off
    plat::PreferenceDomain domain = freshDomain();
    ASSERT_EQ(AppSettings::MigrateOldSettings(*state, domain), AppSettings::MigrationOutcome::Done);
    FoldersManagement::GetFoldersInfo();
    EXPECT_TRUE(state->RequirePassword);
}

}  // namespace
