#include "app/App.h"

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
    // The window layer finishes the read: the main window places itself from
    // winLeft, winTop, winWidth and winHeight (fitted to the screens), its info
    // triangle takes AppSettings::StoredInfoTriangle, and the update timer
    // repeats when autocheckforupdates is on. Neither the window nor the
    // timer exists before that layer does.
}

bool App::SavePrefs() {
    const AppSettings::SaveReport report = AppSettings::SaveAll(*this, AppSettings::Domain());
    // The window layer shows report.failure in a message box; until a window
    // exists it can only go to the log.
    if (!report.ok()) qWarning("%s", qPrintable(report.failure));
    return report.ok();
}

void App::CheckOldPrefs() {
    if (AppSettings::MigrateOldSettings(*this, AppSettings::Domain()) == AppSettings::MigrationOutcome::SyncFailed) {
        // Shown in a message box by the window layer; the launch goes on.
        qWarning("%s", AppSettings::kCantUpdatePreferences);
    }
}

fw::FolderItemPtr App::GetPreferencesFile() { return AppSettings::OldPreferencesFile(); }
