#pragma once

#include "framework/core/Application.h"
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
};

inline App& theApp() { return App::Instance(); }
