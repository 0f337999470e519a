#pragma once

#include "framework/core/Application.h"
#include "framework/core/FolderItem.h"
#include "model/AppState.h"

// The application object. Its state (AppState) is what every window, thread
// and the settings share; reach it through theApp().
class App : public AppState, public fw::Application {
public:
    App();  // over the Qt application object that exists already
    App(int& argc, char** argv);
    ~App() override;

    // The running application object; raises fw::NilObjectException before it exists.
    static App& Instance();

    // Settings (AppPrefs.cpp). ReadPrefs never raises. SavePrefs writes the
    // catalog, then the settings, and returns false when either failed.
    void ReadPrefs();
    bool SavePrefs();
    // Takes over the settings file of older versions once; never raises.
    void CheckOldPrefs();
    fw::FolderItemPtr GetPreferencesFile();
};

inline App& theApp() { return App::Instance(); }
