#pragma once

#include "framework/core/Date.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class Veilnest;
namespace fw { class Picture; }
namespace fw { class FolderItem; }

// The shared state of the application object: the item list, the launch
// password, the settings and the flags that steer the launch and the quit.
// It lives in the model so the catalog and the settings code can reach it
// without depending on the windows; the application object (App) inherits it
// and keeps the windows and the update timer itself.
class AppState {
public:
    AppState();
    virtual ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // The living state object; raises fw::NilObjectException when there is none.
    static AppState& Instance();
    static bool Exists();

    // Main window frame, in global screen coordinates.
    qint32 winLeft = 0;
    qint32 winTop = 0;
    qint32 winWidth = 0;
    qint32 winHeight = 0;
    // Earlier launches that ended with a save; the settings writer stores it plus one.
    qint32 launchedTimes = 0;
    // The launch password in the form the catalog keeps it (see FoldersManagement).
    QString Password;
    bool updateCheckinProgress = false;
    bool autocheckforupdates = false;
    std::optional<fw::Date> lastupdatecheck;
    // Only carried: read at launch, written back at quit.
    bool showupdatereminder = false;
    qint32 HowManyFolders = 0;
    // The next activation of the main window comes from one of our own windows.
    bool InternalCall = false;
    std::shared_ptr<fw::Picture> AppIcon;
    bool RequirePassword = false;
    // The launch was refused: nothing is saved at quit.
    bool Kill = false;
    // The catalog could not be read at launch; the user was told.
    bool CatalogLoadFailed = false;
    // ...and it still lies where the list is saved (it could not be moved
    // aside, or an older one could not be taken over): the list is not saved
    // over it. The settings are.
    bool CatalogWriteRefused = false;
    // The list items, one per row, in row order.
    std::vector<std::shared_ptr<Veilnest>> sf;
    std::vector<std::shared_ptr<fw::FolderItem>> Folders();
    qint32 SelectedItem = 0;
    bool InfoTriangleValue = false;
    bool AllInvisibleAtQuit = false;
    bool AllVisibleAtOpen = false;
    bool ShowOnDoubleClick = false;
    qint32 PrefsWinLeft = 0;
    qint32 PrefsWinPane = 0;
    qint32 PrefsWinTop = 0;
    bool ClearRecentsAtQuit = false;
};
