#include "mainwindow/MainWindow.h"

#include "app/App.h"
#include "controls/ButtonList.h"
#include "framework/core/Thread.h"
#include "framework/core/Timer.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/Desktop.h"
#include "mainwindow/InfoPanel.h"
#include "mainwindow/SaveThread.h"

#include <QCoreApplication>

#include <utility>

void MainWindow::DelayTimer_Action() {
    // Nothing of it runs inside a pass over the items: the action waits, and
    // its tick comes again once the pass has ended.
    if (PassRunning) return;
    // Cleared before the action runs, whatever it does: the show-all gives
    // way to the event loop, and an action asked for meanwhile (the open
    // after a double-click) is the next tick's, not lost at this one's end.
    const qint32 action = std::exchange(DelayedAction, 0);
    switch (action) {
    case 1:
        ShowFolders();
        break;
    case 2:
        kill = true;
        Close();
        break;
    case 3:
        ShowInFinder();
        break;
    default:
        break;
    }
}

bool MainWindow::_MENUFileclose_Action() {
    theApp().Quit();
    return false;
}

bool MainWindow::Event_CancelClose(bool appQuitting) {
    AppQuit = appQuitting;
    if (kill || theApp().Kill) return false;
    if (PassRunning) {
        // A pass over the items is on its way (the show-all of the launch):
        // hiding everything inside it, or closing the window under it, would
        // cut it short. The close is refused now and asked again at its end.
        if (appQuitting || DeferredClose == DeferredCloseKind::None)
            DeferredClose = appQuitting ? DeferredCloseKind::Quit : DeferredCloseKind::Close;
        return true;
    }
    if (st) {
        // Hold on to the thread we wait for: it clears st itself when it ends.
        const std::shared_ptr<SaveThread> running = st;
        running->SetPriority(10);
        running->WaitUntilNotRunning();
        st = nullptr;
    }
    if (theApp().AllInvisibleAtQuit) {
        HideFolders();
        DelayedAction = 2;
        DelayTimer->SetMode(fw::Timer::ModeSingle);
        return true;
    }
    return false;
}

bool MainWindow::ClosingUnderWay() const {
    return IsClosing() || IsClosed() || kill || DelayedAction == 2 || DeferredClose != DeferredCloseKind::None;
}

void MainWindow::AfterPass() {
    // The delay timer's tick that came during the pass comes again.
    if (DelayedAction != 0 && DelayTimer->Mode() == fw::Timer::ModeOff) DelayTimer->SetMode(fw::Timer::ModeSingle);
    const bool refresh = std::exchange(FolderChangedDuringPass, false);
    // Items that came during the pass are added first, and a close asked for
    // meanwhile waits for that batch's end too.
    const bool add = !PendingAdds.empty();
    const DeferredCloseKind close = add ? DeferredCloseKind::None : std::exchange(DeferredClose, DeferredCloseKind::None);
    if (!refresh && !add && close == DeferredCloseKind::None) return;
    // From the event loop, outside the handler that ran the pass: the delay
    // timer clears its action after the pass, which would drop the close
    // action that hiding everything at the quit sets up.
    const std::weak_ptr<fw::Window> self = weak_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, refresh, add, close] {
            const std::shared_ptr<fw::Window> window = self.lock();
            if (!window || window->IsClosed()) return;
            auto& w = static_cast<MainWindow&>(*window);
            if (refresh) fw::Application::Guard([&] { w.fn_DirectoryChanged(0, 0); });
            if (add && !window->IsClosed()) fw::Application::Guard([&] { w.AddFolderItems({}); });
            if (window->IsClosed()) return;
            fw::Application::Guard([&] {
                if (close == DeferredCloseKind::Quit) {
                    theApp().Quit();
                } else if (close == DeferredCloseKind::Close) {
                    w.Close();
                }
            });
        },
        Qt::QueuedConnection);
}

void MainWindow::Event_Close() {
    App& app = theApp();
    if (app.Kill) return;
    mInfo->CancelComputation();
    mInfo->StopWatching();
    HandOverState();
    app.SetMainWin(nullptr);
    if (!AppQuit) app.Quit();
}

void MainWindow::HandOverState() {
    App& app = theApp();
    app.SelectedItem = FoldersList->ListIndex();
    // Where the desktop places windows itself, the window can't tell where
    // it is: the place stored on a desktop that could stays for the next
    // launch there.
    if (fw::Screens::PlacesWindows()) {
        app.winLeft = Left();
        app.winTop = Top();
    }
    app.winWidth = Width();
    app.winHeight = Height();
    app.RequirePassword = RequirePasswordcheckbox->Value();
    app.InfoTriangleValue = mInfo->IsOpen();
}
