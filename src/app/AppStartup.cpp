#include "app/AppStartup.h"

#include "app/App.h"
#include "app/AppIcon.h"
#include "app/FileTypes.h"
#include "app/Locales.h"
#include "app/MainMenu.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ReleaseLater.h"
#include "framework/core/SessionEnd.h"
#include "framework/core/SingleInstance.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

struct StartupState {
    int* argc = nullptr;
    char** argv = nullptr;
    int noArgc = 0;
    std::unique_ptr<App> app;
    AppStartup::Factory factory;
};

StartupState& State() {
    static StartupState state;
    return state;
}

std::unique_ptr<App> MakeApp(int& argc, char** argv) {
    if (QCoreApplication::instance() != nullptr) return std::make_unique<App>();
    return std::make_unique<App>(argc, argv);
}

}  // namespace

void AppStartup::SetFactory(Factory factory) { State().factory = std::move(factory); }

App* StartedApp() { return State().app.get(); }

void _InitFileTypes() { FileTypes::_Initialize(); }

void _NewAppInstance() {
    StartupState& s = State();
    int& argc = s.argc != nullptr ? *s.argc : s.noArgc;
    s.app = s.factory ? s.factory(argc, s.argv) : MakeApp(argc, s.argv);
    if (!s.app) throw fw::NilObjectException(QStringLiteral("The application object could not be made"));
    // The About window shows this version; the catalog's section "520" is its short form.
    QCoreApplication::setOrganizationName(QStringLiteral("Dranul"));
    QCoreApplication::setApplicationName(QStringLiteral("Veilnest"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VEILNEST_VERSION));
    // The desktop file's name lets the desktop match our windows to its entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("veilnest"));
    QGuiApplication::setWindowIcon(DeferredWindowIcon(QStringLiteral(":/pictures/veilnest.png")));
    // Before the menu bar is built, so its texts come in the user's language.
    Locales::LoadTranslations();
    s.app->SetMenuBar(MainMenu::Instance());
}

void _ApplicationAddMenuHandlers(App& app) {
    struct Row {
        const char* name;
        bool (App::*handler)();
    };
    const Row rows[] = {
        {"AppleAbout", &App::_AppleAbout_Action},
        {"AppCheckforUpdates", &App::_AppCheckforUpdates_Action},
        {"AppPreferences", &App::_AppPreferences_Action},
        {"AppVisit", &App::_AppVisit_Action},
        {"MenuHelpSupport", &App::_MenuHelpSupport_Action},
    };
    for (const Row& row : rows) {
        app.AddMenuHandler(QString::fromLatin1(row.name), [&app, handler = row.handler] { return (app.*handler)(); });
    }
}

int _Startup() {
    _InitFileTypes();
    _NewAppInstance();
    _ApplicationAddMenuHandlers(*State().app);
    return 0;
}

void _ReleaseApp() {
    StartupState& s = State();
    // Closed windows still waiting for their release hold menu bars of ours.
    fw::ReleasePending();
    if (s.app) s.app->SetMenuBar(nullptr);
    // The bar's menus are widgets: they go while the Qt application still exists.
    MainMenu::Release();
    s.app.reset();
}

int _Main(int& argc, char** argv) {
    StartupState& s = State();
    s.argc = &argc;
    s.argv = argv;
    int status = 1;
    try {
        _Startup();
        // Two copies would each write their own list and settings at quit,
        // the last one winning: a later launch only brings this one forward.
        fw::SingleInstance instance(QStringLiteral("veilnest"));
        if (instance.Claim() == fw::SingleInstance::Role::Other) {
            status = 0;
        } else {
            instance.Activated = [] { App::Instance().AnotherCopyLaunched(); };
            instance.Quitting = [] { return App::Instance().QuitUnderWay(); };
            fw::SessionEnd::Install();
            status = s.app->Run();
            fw::SessionEnd::Uninstall();
        }
    } catch (...) {
        fw::Application::ReportUnhandledException(std::current_exception());
    }
    _ReleaseApp();
    return status;
}
