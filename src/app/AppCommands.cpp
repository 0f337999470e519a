// The application's menu commands and the window placement it offers.
#include "app/AboutBox.h"
#include "app/App.h"
#include "app/MakerSite.h"
#include "app/WindowPlacement.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/Window.h"
#include "mainwindow/MainWindow.h"
#include "updatecheck/myVersionCheck.h"
#include "prefswindow/PrefsWindow.h"

#include <algorithm>

namespace {

std::vector<WindowPlacement::Screen> AttachedScreens() {
    std::vector<WindowPlacement::Screen> screens;
    const int count = fw::Screens::Count();
    for (int i = 0; i < count; ++i) {
        const QRect whole = fw::Screens::Geometry(i);
        const QRect available = fw::Screens::AvailableGeometry(i);
        screens.push_back({whole.left(), whole.top(), whole.width(), whole.height(), available.top()});
    }
    return screens;
}

}  // namespace

bool App::_AppleAbout_Action() {
    AboutBox::Instance()->Show();
    return true;
}

bool App::_AppCheckforUpdates_Action() {
    CheckVersion(nullptr, false);
    return true;
}

bool App::_AppPreferences_Action() {
    ShowPrefs(-1);
    return true;
}

bool App::_AppVisit_Action() {
    GoHome(false);
    return true;
}

bool App::_MenuHelpSupport_Action() {
    GoHome(true);
    return true;
}

void App::ValidateWindowPosition(fw::Window& win, qint32 left, qint32 top, qint32 width, qint32 height) {
    if (!fw::Screens::PlacesWindows()) {
        // The desktop places the window where it sees fit (Wayland): only
        // its size is ours to give.
        win.SetSize(std::max(win.MinWidth(), width), std::max(win.MinHeight(), height));
        return;
    }
    // The title bar is the desktop's and the menu bar ours: both sit over the
    // content area that the frame's top stands for, and must stay reachable.
    const WindowPlacement::Frame frame = WindowPlacement::Validate(
        AttachedScreens(), {left, top, width, height}, win.MinWidth(), win.MinHeight(), win.FrameAboveContent());
    win.SetWidth(frame.width);
    win.SetHeight(frame.height);
    win.SetLeft(frame.left);
    win.SetTop(frame.top);
}

qint32 App::CurrentScreen(const fw::Window& win) {
    return WindowPlacement::CurrentScreen(AttachedScreens(), win.Left(), win.Width());
}

QPoint App::PrefsWinPosition(qint32 width) {
    // Missing keys read as 0, and a closed window stores a top below its title
    // bar and menu bar, so 0, 0 is a window never placed. The rule
    // alone would put it on the top-left corner of the screen, right over the
    // main window's list at first launch, when the user is about to fill it.
    // Beside the main window, or flush with the screen's right edge, it leaves
    // the list, along the main window's left side, clear on any usual screen.
    const std::shared_ptr<MainWindow> main = MainWin();
    if (PrefsWinLeft != 0 || PrefsWinTop != 0 || !main || main->IsClosed()) return {PrefsWinLeft, PrefsWinTop};
    const QRect area = fw::Screens::AvailableGeometry(CurrentScreen(*main));
    return {WindowPlacement::BesideLeft(main->Left() + main->Width(), area.left(), area.left() + area.width(), width),
            main->Top()};
}

void App::GoHome(bool help) {
    // Whatever the browser makes of it, nothing is reported.
    fw::ShowURL(help ? MakerSite::HelpPage() : MakerSite::HomePage());
}

void App::ShowPrefs(qint32 pane) {
    if (pane < 0) pane = PrefsWinPane;
    // Once shown, the window keeps itself alive until it closes.
    std::shared_ptr<PrefsWindow> window = mPrefsWin.Existing();
    if (window) {
        window->SelectPane(pane);
    } else {
        window = mPrefsWin.Get();
        // The pane buttons get their pictures in their Open.
        window->EnsureOpen();
        window->InitWithPane(pane);
    }
    // A button without its pictures quits the application as the window
    // opens; a closed window does not show again.
    window->Show();
}

std::shared_ptr<PrefsWindow> App::PrefsWin() const { return mPrefsWin.Existing(); }

void App::CheckVersion(VersionCheckEventNotificator* notifier, bool background) {
    // A check already running does not stop another: each has its own
    // connection and outcome. Nothing keeps the check here; its connection
    // does, until the outcome has been handled.
    updateCheckinProgress = true;
    std::make_shared<myVersionCheck>(notifier, background)->CheckForUpdate();
}
