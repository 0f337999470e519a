#include "app/App.h"

#include "app/AppIcon.h"
#include "app/AppTexts.h"
#include "app/Passwordwindow.h"
#include "framework/core/Date.h"
#include "framework/core/ReleaseLater.h"
#include "framework/core/Timer.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/WindowList.h"
#include "mainwindow/MainWindow.h"
#include "model/AppSettings.h"
#include "model/Carbon.h"
#include "model/FoldersCatalog.h"
#include "updatecheck/Cron.h"

#include <QtGlobal>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Hook for the weekly update check: makes the timer (stopped) when there is
// none, and sets it repeating when automatic checks are on.
void InstallUpdateTimer(App& app) { Cron::Install(app); }

// The unreadable catalog was set aside and the list starts empty: the user
// learns why and where the old file is (the problem's message says both).
// When it could not be set aside, this run doesn't save the list over it,
// and items added now would be lost: that is said too.
void TellCatalogProblem(const AppState& app, const std::optional<FoldersManagement::CatalogLoadProblem>& problem) {
    if (!problem) return;
    fw::MessageDialog dialog;
    dialog.SetIcon(fw::MessageDialog::Icon::Caution);
    dialog.SetMessage(problem->message);
    if (app.CatalogWriteRefused) dialog.SetExplanation(AppTexts::kAddedItemsNotKept());
    dialog.ShowModal();
}

}  // namespace

std::shared_ptr<MainWindow> App::MainWin() const { return mWin; }

void App::SetMainWin(std::shared_ptr<MainWindow> window) {
    std::shared_ptr<MainWindow> previous = std::exchange(mWin, std::move(window));
    if (previous) fw::ReleaseLater(std::move(previous));
}

void App::Open() {
    SetMainWin(std::make_shared<MainWindow>());
    mWin->Hide();
    HowManyFolders = 0;
    // Kept when the settings can't be read; the settings replace it.
    ShowOnDoubleClick = true;
    BuildAppIcon(*this);
    lastupdatecheck = fw::Date(0);
    InstallUpdateTimer(*this);
    if (!LoadPrefs()) Quit(0);
}

bool App::LoadPrefs() {
    try {
        // A message of these steps waits for the user, and a quit may come
        // meanwhile (a logout, a termination signal): it closed the main
        // window and set Kill, and the launch ends there.
        CheckOldPrefs();
        if (Kill) return false;
        // A damaged item is named by its title: while the launch asks for the
        // password, nothing of the list is shown before the password was
        // given. A catalog set aside whole names none, and holds no password.
        std::optional<FoldersManagement::CatalogLoadProblem> problem = FoldersManagement::GetFoldersInfo();
        const bool namesItems = problem && !problem->damagedItems.empty();
        if (!(namesItems && RequirePassword)) TellCatalogProblem(*this, std::exchange(problem, std::nullopt));
        if (Kill) return false;
        ReadPrefs();
        // The steps of reading the settings that need the window and the timer.
        try {
            ValidateWindowPosition(*mWin, winLeft, winTop, winWidth, winHeight);
            mWin->SetInfoTriangle(AppSettings::StoredInfoTriangle(AppSettings::Domain()));
            if (autocheckforupdates) InstallUpdateTimer(*this);
        } catch (const std::exception& e) {
            qWarning("The window settings could not be applied: %s", e.what());
        }
        if (RequirePassword) {
            const std::shared_ptr<Passwordwindow> prompt = Passwordwindow::Instance();
            prompt->ShowModal();
            // Only a matching entry lets the launch go on.
            if (!prompt->Accepted()) Kill = true;
        }
        if (Kill) return false;
        TellCatalogProblem(*this, problem);
        if (Kill) return false;
        mWin->InitWin();
        InternalCall = true;
        mWin->Show();
        Launched = true;
        return true;
    } catch (...) {
        // A launch that failed half-way must not write its half-loaded list,
        // password or flag over the stored catalog at quit: it counts as refused.
        Kill = true;
        fw::Application::ReportUnhandledException(std::current_exception());
        return false;
    }
}

void App::Close() {
    if (const std::shared_ptr<MainWindow> main = MainWin()) main->Close();
    if (launchedTimes == 1) {
        // The second launch ends: automatic checks are on from the third one.
        const std::vector<fw::Window*> open = fw::WindowList::Windows();
        if (open.size() > 1) {
            for (fw::Window* window : open) window->Close();
        }
        autocheckforupdates = true;
    }
    if (ClearRecentsAtQuit) {
        if (Carbon::UIEnabled()) {
            ClearFinderRecents();
        } else {
            ClearRecentsAtQuit = false;
        }
    }
    if (!Launched) Kill = true;
    if (Kill) return;
    // Tells the user itself what could not be written.
    SavePrefs();
}

void App::DisplayLost() {
    if (Kill || !Launched) return;
    if (const std::shared_ptr<MainWindow> main = MainWin()) main->HandOverState();
    const AppSettings::SaveReport report = AppSettings::SaveAll(*this, AppSettings::Domain());
    if (!report.ok()) std::fprintf(stderr, "%s\n", qPrintable(report.failure));
}

bool App::QuitUnderWay() const {
    if (IsQuitting() || QuitRequested() || !CanAskUser()) return true;
    const std::shared_ptr<MainWindow> main = MainWin();
    // The main window goes back to the application at its close.
    if (!main) return Launched;
    return main->ClosingUnderWay();
}

void App::AnotherCopyLaunched() {
    if (fw::Window* front = fw::WindowList::FrontWindow()) front->Show();
}
