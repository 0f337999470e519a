/*
 * Moves the application's settings between AppState and the preference domain. Tables pairing keys
 * with member pointers drive both ReadSettings and WriteSettings, so a setting added to a table is
 * read and written alike. SaveAll writes the catalog and then the settings, and gathers both
 * failures into one message. MigrateOldSettings copies an old settings file into the domain once,
 * then sets Updated so later launches skip it.
 */
#include "model/AppSettings.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Locale.h"
#include "model/AppState.h"
#include "model/DranulPrefs.h"
#include "model/FoldersCatalog.h"
#include "platform/AppFolders.h"
#include "platform/PreferenceDomain.h"

#include <QtGlobal>

#include <limits>
#include <memory>

namespace AppSettings {

VEILNEST_FIXED_TEXT(kCantWritePreferences, "Can't write the application preferences.")
VEILNEST_FIXED_TEXT(kCantUpdatePreferences, "Can't update the application preferences.")

VEILNEST_LOCALISED(AppSettings, kListNotSaved, "The list of items could not be saved: %1")

namespace {

// These keys stay outside the tables because each is handled on its own. The launch count is
// incremented, the last check is a date stored as a double, the triangle is read separately, and
// Updated marks the migration.
const QString kUpdated = QStringLiteral("Updated");
const QString kLaunchedTimes = QStringLiteral("LaunchedTimes");
const QString kLastUpdateCheck = QStringLiteral("LastUpdateCheck");
const QString kInfoTriangleValue = QStringLiteral("InfoTriangleValue");

// The settings held in one state property each, under the property's key.
struct BooleanSetting {
    const char* key;
    // A pointer to member, so one loop reaches each setting through app.*field.
    bool AppState::*field;
};
constexpr BooleanSetting kBooleanSettings[] = {
    {"ShowUpdateReminder", &AppState::showupdatereminder}, {"AutoCheckForUpdates", &AppState::autocheckforupdates},
    {"AllVisibleAtOpen", &AppState::AllVisibleAtOpen},     {"AllInvisibleAtQuit", &AppState::AllInvisibleAtQuit},
    {"ShowOnDoubleClick", &AppState::ShowOnDoubleClick},   {"ClearRecentsAtQuit", &AppState::ClearRecentsAtQuit},
};
struct IntegerSetting {
    const char* key;
    qint32 AppState::*field;
};
constexpr IntegerSetting kIntegerSettings[] = {
    {"PrefsWinLeft", &AppState::PrefsWinLeft}, {"PrefsWinTop", &AppState::PrefsWinTop},
    {"PrefsWinPane", &AppState::PrefsWinPane}, {"WinLeft", &AppState::winLeft},
    {"WinTop", &AppState::winTop},             {"WinWidth", &AppState::winWidth},
    {"WinHeight", &AppState::winHeight},       {"SelectedItem", &AppState::SelectedItem},
};

enum class Kind { Integer, Boolean, Double };

// A key of the old settings file and the domain key it goes to.
struct OldKey {
    const char* from;
    const char* to;
    Kind kind;
    // Window frames and the selected row of an older section describe windows
    // of another layout, so they are taken only from the current section.
    bool currentSectionOnly;
};

// Each target key's kind matches how it is read back. For example, LastUpdateCheck is a double and
// LaunchedTimes a 32-bit integer.
constexpr OldKey kOldKeys[] = {
    {"KeyLaunchedTimes", "LaunchedTimes", Kind::Integer, false},
    {"KeyShowUpdateReminder", "ShowUpdateReminder", Kind::Boolean, false},
    {"KeyAutoCheckForUpdates", "AutoCheckForUpdates", Kind::Boolean, false},
    {"KeyLastUpdateCheck", "LastUpdateCheck", Kind::Double, false},
    {"KeyAllVisibleAtOpen", "AllVisibleAtOpen", Kind::Boolean, false},
    {"KeyAllInvisibleAtQuit", "AllInvisibleAtQuit", Kind::Boolean, false},
    {"KeyShowOnDoubleClick", "ShowOnDoubleClick", Kind::Boolean, false},
    {"KeyClearRecentsAtQuit", "ClearRecentsAtQuit", Kind::Boolean, false},
    {"KeyPrefsWinLeft", "PrefsWinLeft", Kind::Integer, true},
    {"KeyPrefsWinTop", "PrefsWinTop", Kind::Integer, true},
    {"KeyPrefsWinPane", "PrefsWinPane", Kind::Integer, true},
    {"KeyWinLeft", "WinLeft", Kind::Integer, true},
    {"KeyWinTop", "WinTop", Kind::Integer, true},
    {"KeyWinWidth", "WinWidth", Kind::Integer, true},
    {"KeyWinHeight", "WinHeight", Kind::Integer, true},
    {"SelectedItem", "SelectedItem", Kind::Integer, true},  // the one old key without "Key"
    {"KeyInfoTriangleValue", "InfoTriangleValue", Kind::Boolean, false},
};

// Sections of the old file, newest first; the first one holding values wins.
const char* const kOlderSections[] = {"310", "264", "2.4.2", "2.4.1"};

// The getter and setter are chosen by kind, so an old value keeps its type in the domain.
void copyOldKey(const DranulPrefs& store, const OldKey& key, plat::PreferenceDomain& domain) {
    const QString from = QLatin1String(key.from);
    const QString to = QLatin1String(key.to);
    switch (key.kind) {
    case Kind::Integer:
        domain.SetInt32(to, store.getIntValue(from));
        break;
    case Kind::Boolean:
        domain.SetBoolean(to, store.getBoolValue(from));
        break;
    case Kind::Double:
        domain.SetDouble(to, store.getDblValue(from));
        break;
    }
}

// Why a write failed, in words for the user: the framework's exceptions carry
// their class name in what(), which means nothing to them.
QString reasonOf(const std::exception& e) {
    // dynamic_cast gives null for exceptions outside the framework's runtime family. Those, like a
    // framework exception with an empty message, fall back to what().
    const auto* framework = dynamic_cast<const fw::RuntimeException*>(&e);
    if (framework && !framework->Message().isEmpty()) return framework->Message();
    return QString::fromUtf8(e.what());
}

}  // namespace

QString CatalogSaveFailure(const std::exception& e) {
    // Example: an exception whose message is "Disk full" gives "The list of items could not be
    // saved: Disk full" in English.
    return kListNotSaved().arg(reasonOf(e));
}

plat::PreferenceDomain& Domain() {
    // A function-local static: every caller shares one domain, built on first use from the maker
    // and product folder names.
    static plat::PreferenceDomain domain(FoldersManagement::kMakerFolderName, FoldersManagement::kProductFolderName);
    return domain;
}

void ReadSettings(AppState& app, plat::PreferenceDomain& domain) {
    app.launchedTimes = domain.Int32Value(kLaunchedTimes);
    // Left untouched when no number is stored, so a missing key keeps the value lastupdatecheck
    // already held.
    if (domain.IsNumber(kLastUpdateCheck)) app.lastupdatecheck = fw::Date(domain.DoubleValue(kLastUpdateCheck));
    for (const BooleanSetting& setting : kBooleanSettings) {
        app.*setting.field = domain.BooleanValue(QLatin1String(setting.key));
    }
    for (const IntegerSetting& setting : kIntegerSettings) {
        app.*setting.field = domain.Int32Value(QLatin1String(setting.key));
    }
}

bool StoredInfoTriangle(plat::PreferenceDomain& domain) { return domain.BooleanValue(kInfoTriangleValue); }

bool WriteSettings(AppState& app, plat::PreferenceDomain& domain) {
    // A first run (count 0) turns the update reminder on before it is written.
    if (app.launchedTimes == 0) app.showupdatereminder = true;
    // The count advances by one per run, however often a run saves; at the
    // largest stored number it stays, rather than turning negative.
    const qint32 launched = app.launchedTimes < std::numeric_limits<qint32>::max() ? app.launchedTimes + 1
                                                                                 : app.launchedTimes;
    domain.SetInt32(kLaunchedTimes, launched);
    domain.SetDouble(kLastUpdateCheck, app.lastupdatecheck ? app.lastupdatecheck->TotalSeconds() : 0.0);
    for (const BooleanSetting& setting : kBooleanSettings) {
        domain.SetBoolean(QLatin1String(setting.key), app.*setting.field);
    }
    for (const IntegerSetting& setting : kIntegerSettings) {
        domain.SetInt32(QLatin1String(setting.key), app.*setting.field);
    }
    domain.SetBoolean(kInfoTriangleValue, app.InfoTriangleValue);
    // The result is whether Sync succeeded, since the Set calls above return nothing that is
    // checked.
    return domain.Sync();
}

SaveReport SaveAll(AppState& app, plat::PreferenceDomain& domain) {
    SaveReport report;
    // A catalog failure doesn't stop the settings write. Both failures end up in report.failure,
    // one per line.
    try {
        report.catalogWritten = FoldersManagement::SetFoldersInfo();
    } catch (const std::exception& e) {
        report.failure = CatalogSaveFailure(e);
    }
    report.settingsWritten = WriteSettings(app, domain);
    if (!report.settingsWritten) {
        // Example: when both writes fail, the text is the catalog message, a newline, then "Can't
        // write the application preferences."
        if (!report.failure.isEmpty()) report.failure += u'\n';
        report.failure += kCantWritePreferences();
    }
    return report;
}

fw::FolderItemPtr OldPreferencesFile() {
    const fw::FolderItemPtr product = fw::FolderItem::FromPath(
        plat::AppFolders::Preferences(FoldersManagement::kMakerFolderName, FoldersManagement::kProductFolderName));
    // Null when the product path gives no item or either folder is missing. The old file sits
    // directly in the product folder.
    const fw::FolderItemPtr maker = product ? product->Parent() : nullptr;
    if (!maker || !maker->Exists() || !product->Exists()) return nullptr;
    // Only the folders are checked here. The caller checks whether the file itself exists.
    return product->Child(QStringLiteral("Preferences"));
}

MigrationOutcome MigrateOldSettings(AppState& app, plat::PreferenceDomain& domain) {
    // Migration runs at most once per domain: once Updated is true, the old file is never opened.
    if (domain.BooleanValue(kUpdated)) return MigrationOutcome::AlreadyDone;
    try {
        const fw::FolderItemPtr file = OldPreferencesFile();
        if (file && file->Exists()) {
            const QString current = QStringLiteral("520");
            std::unique_ptr<DranulPrefs> store;
            // Sections are tried newest first, and the loop stops at the first non-empty store. If
            // all sections are empty, store holds the last one tried, which the check below skips.
            for (const char* older : kOlderSections) {
                // The previous store is destroyed before the next is made, so two stores never
                // exist at the same time for the file.
                store.reset();
                store = std::make_unique<DranulPrefs>(*file, current, QLatin1String(older));
                if (!store->isEmpty()) break;
            }
            if (!store->isEmpty()) {
                for (const OldKey& key : kOldKeys) {
                    // When Imported() is true, keys marked currentSectionOnly are skipped and the
                    // shared ones are still copied.
                    if (!key.currentSectionOnly || !store->Imported()) copyOldKey(*store, key, domain);
                }
                app.RequirePassword = store->getBoolValue(QStringLiteral("KeyRequirePasswordcheckboxValue"));
            }
        }
    } catch (const std::exception& e) {
        // The next launch tries again; this one goes on with what the domain has.
        qWarning("The old settings file could not be read: %s", e.what());
        // Returns before Updated is set, which is what lets the next launch retry.
        return MigrationOutcome::Failed;
    }
    // Updated is set even when no old file exists, so a fresh install is marked as migrated too.
    domain.SetBoolean(kUpdated, true);
    return domain.Sync() ? MigrationOutcome::Done : MigrationOutcome::SyncFailed;
}

}  // namespace AppSettings
