#pragma once

#include "framework/core/FolderItem.h"
#include "framework/ui/DesktopApplication.h"
#include "framework/ui/Window.h"
#include "model/AppState.h"

#include <QPoint>

#include <memory>

class Cron;
class MainWindow;
class PrefsWindow;
class VersionCheckEventNotificator;

// The application object. Its state (AppState) is what every window, thread
// and the settings share; reach it through theApp().
class App : public AppState, public fw::DesktopApplication {
public:
    App();  // over the Qt application object that exists already
    App(int& argc, char** argv);
    ~App() override;

    // The running application object; raises fw::NilObjectException before it exists.
    static App& Instance();

    // Settings (AppPrefs.cpp). ReadPrefs never raises. SavePrefs writes the
    // catalog, then the settings; when either failed it tells the user which
    // and returns false.
    void ReadPrefs();
    bool SavePrefs();
    // Takes over the settings file of older versions once; never raises.
    void CheckOldPrefs();
    fw::FolderItemPtr GetPreferencesFile();

    // The application's own menu commands (AppCommands.cpp); each answers true.
    bool _AppleAbout_Action();
    bool _AppCheckforUpdates_Action();
    bool _AppPreferences_Action();
    bool _AppVisit_Action();
    bool _MenuHelpSupport_Action();

    // Gives the window the stored frame, at least its minimum size, moved so
    // that part of it stays on the screens attached now.
    void ValidateWindowPosition(fw::Window& win, qint32 left, qint32 top, qint32 width, qint32 height);
    // The screen the window's left edge is on, else the first it overlaps
    // horizontally, else 0.
    qint32 CurrentScreen(const fw::Window& win);
    // Where the preferences window opens before the placement rule fits it to
    // the screens: where it was last closed, or beside the main window's list
    // when it has never been placed.
    QPoint PrefsWinPosition(qint32 width);
    // The maker's home page (false) or the product's help page (true) in the browser.
    void GoHome(bool help);
    // The preferences window on that pane (counted from 0); a negative pane is
    // the one last shown.
    void ShowPrefs(qint32 pane);
    // An update check; with no notifier and background false its outcome is
    // shown to the user.
    void CheckVersion(VersionCheckEventNotificator* notifier, bool background);
    // Empties the desktop's list of recently used files (RecentItems.h);
    // false when it could not be emptied.
    bool ClearFinderRecents();

    // Launch and quit (AppLaunch.cpp). Open makes the main window hidden, sets
    // the launch defaults and runs LoadPrefs; a refused or failed launch quits.
    // LoadPrefs answers true when the main window was filled and shown. Close
    // saves the catalog and the settings unless the launch was refused or the
    // catalog could not be read.
    void Open() override;
    bool LoadPrefs();
    void Close() override;
    // The display went away: the main window hands over its state and the
    // catalog and the settings are written as a quit would, without a word to
    // the user (nothing can be shown). Nothing is written for a launch that
    // was refused or never finished.
    void DisplayLost() override;
    // LoadPrefs has filled and shown the main window. A quit before that (a
    // termination signal while the launch password is asked) counts as a
    // refused launch: what was loaded was never the user's to keep or change.
    bool Launched = false;
    // Another copy was launched and handed over to this one: the window in
    // front (the main window, or the launch password while it is asked)
    // comes forward.
    void AnotherCopyLaunched();
    // The quit has begun, by any way (the main window's close or close box
    // included), and nothing will stop it: a copy launched now waits for
    // this one's end instead of handing over to it.
    bool QuitUnderWay() const;
    // The main window from the launch until its close step hands it back
    // (after a refused launch that step does nothing: the closed window stays);
    // nullptr before and after.
    std::shared_ptr<MainWindow> MainWin() const;
    // The application owns the window given; the one it held before is let go
    // on a later turn of the event loop, as it may be inside its own close.
    void SetMainWin(std::shared_ptr<MainWindow> window);
    // The preferences window while it is open, else nullptr.
    std::shared_ptr<PrefsWindow> PrefsWin() const;
    // The update timer, made at the launch (Cron::Install).
    std::shared_ptr<Cron> checktimer;

    // The application menu's items keep the state the menu bar gives them.
    void EnableMenuItems() override {}

private:
    std::shared_ptr<MainWindow> mWin;
    fw::SingleWindow<PrefsWindow> mPrefsWin;
};

inline App& theApp() { return App::Instance(); }
