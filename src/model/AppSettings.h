#pragma once

#include "framework/core/FolderItem.h"

#include <QString>

class AppState;
namespace plat {
class PreferenceDomain;
}

// The application's settings in its preference domain, the one-time take-over
// of the settings file of older versions, and the save at quit. The windows'
// share (placing the main window, its info triangle, the update timer and the
// message boxes) is the application object's; this is the data work.
namespace AppSettings {

// Texts the application shows, in English in every language, when the domain
// can't be written (written in AppSettings.cpp).
QString kCantWritePreferences();
QString kCantUpdatePreferences();

// The application's domain, one object for the whole run: values set but not
// yet written (a sync failed) still count for this run and reach the disk with
// the next sync that succeeds.
plat::PreferenceDomain& Domain();

// Reads every setting into the state. A missing key reads as 0 or false;
// "LastUpdateCheck" is taken only when it holds a number, else the date stays.
void ReadSettings(AppState& app, plat::PreferenceDomain& domain);

// Whether the main window's info panel was open when it last closed. The
// window's triangle takes it; the state's InfoTriangleValue is the window's to set.
bool StoredInfoTriangle(plat::PreferenceDomain& domain);

// Writes every setting and syncs the domain: "LaunchedTimes" as launchedTimes + 1
// (at most the largest Int32), and showupdatereminder set first when this is
// the first run. False when the domain could not be written.
bool WriteSettings(AppState& app, plat::PreferenceDomain& domain);

// What a save at quit (or after the require-password box changed) achieved.
struct SaveReport {
    bool catalogWritten = false;
    bool settingsWritten = false;
    QString failure;  // for the user; empty when nothing failed
    bool ok() const { return failure.isEmpty(); }
};

// Writes the catalog, then the settings; a failure of one doesn't keep the
// other from being written. The catalog is left alone, and that not reported
// again, when this launch could not read it and it could not be moved aside
// (AppState::CatalogWriteRefused).
SaveReport SaveAll(AppState& app, plat::PreferenceDomain& domain);
// What the user is told when the list of items could not be written.
QString CatalogSaveFailure(const std::exception& e);
// Its text, looked up under "AppSettings.kListNotSaved"; "%1" stands for why.
QString kListNotSaved();

// The settings file of older versions: "Preferences" in
// $XDG_CONFIG_HOME/Dranul/Veilnest, whether or not it exists; nullptr when
// one of the two folders is missing.
fw::FolderItemPtr OldPreferencesFile();

enum class MigrationOutcome {
    AlreadyDone,  // "Updated" was set; the old file wasn't looked at
    Done,         // copied what there was (maybe nothing) and set "Updated"
    Failed,       // the old file could not be read; nothing more copied, "Updated" not set
    SyncFailed,   // as Done, but the domain could not be written
};

// Copies the old file's settings into the domain once, and its
// require-password flag into the state. Never raises.
MigrationOutcome MigrateOldSettings(AppState& app, plat::PreferenceDomain& domain);

}  // namespace AppSettings
