#include "app/App.h"

#include "framework/ui/MessageDialog.h"
#include "model/AppSettings.h"

#include <QtGlobal>

#include <exception>

void App::ReadPrefs() {
    try {
        AppSettings::ReadSettings(*this, AppSettings::Domain());
    } catch (const std::exception& e) {
        // Settings read so far stay; the launch goes on with the rest as they were.
        qWarning("The settings could not be read: %s", e.what());
    }
    // LoadPrefs finishes the read: it places the main window from winLeft,
    // winTop, winWidth and winHeight (fitted to the screens), gives its info
    // triangle AppSettings::StoredInfoTriangle, and sets the update timer
    // repeating when autocheckforupdates is on.
}

bool App::SavePrefs() {
    const AppSettings::SaveReport report = AppSettings::SaveAll(*this, AppSettings::Domain());
    // Says which of the two writes failed: a list of items that wasn't saved
    // is lost at quit, so the user must hear of it, not only the log.
    if (!report.ok()) fw::MsgBox(report.failure);
    return report.ok();
}

void App::CheckOldPrefs() {
    if (AppSettings::MigrateOldSettings(*this, AppSettings::Domain()) == AppSettings::MigrationOutcome::SyncFailed) {
        // The copied values and the marker stay in the domain for this run and
        // reach the disk with the next sync that succeeds; the launch goes on.
        fw::MsgBox(AppSettings::kCantUpdatePreferences());
    }
}

fw::FolderItemPtr App::GetPreferencesFile() { return AppSettings::OldPreferencesFile(); }
