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


void MainWindow::DelayTimer_Action() {
    // Nothing of it runs inside a pass over the items: the action waits, and
    // its tick comes again once the pass has ended. The action is cleared
    // before it runs, whatever it does: the show-all gives way to the event
    // loop, and an action asked for meanwhile (the open after a double-click)
    // is the next tick's, not lost at this one's end.
    switch (Work.TakeTick(ItemsOnTheirWay())) {
    case WindowWork::Tick::ShowAll:
        ShowFolders();
        break;
    case WindowWork::Tick::Close:
        // Taking the tick has let this close through the cancel-close step.
        Close();
        break;
    case WindowWork::Tick::Open:
        ShowInFinder();
        break;
    case WindowWork::Tick::None:
        break;
    }
}

void MainWindow::DelayAction(WindowWork::Tick action) {
    if (Work.Delay(action)) DelayTimer->SetMode(fw::Timer::ModeSingle);
}

bool MainWindow::_MENUFileclose_Action() {
    theApp().Quit();
    return false;
}

bool MainWindow::Event_CancelClose(bool appQuitting) {
    switch (Work.AskClose(appQuitting, theApp().Kill, ItemsOnTheirWay())) {
    case WindowWork::CloseAnswer::LetThrough:
        return false;
    case WindowWork::CloseAnswer::WaitForPass:
        // A pass over the items is on its way (the show-all of the launch, or
        // the batch of items dropped or chosen just now, which come from the
        // event loop): hiding everything inside it, or closing the window
        // under it or before it, would cut it short or lose the items. The
        // close is refused now and asked again at its end.
        return true;
    case WindowWork::CloseAnswer::RunSequence:
        break;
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
        DelayAction(WindowWork::Tick::Close);
        return true;
    }
    return false;
}

bool MainWindow::ItemsOnTheirWay() const { return HandOversWaiting > 0 || FoldersList->DropsWaiting() > 0; }

bool MainWindow::ClosingUnderWay() const { return IsClosing() || IsClosed() || Work.ClosingUnderWay(); }

void MainWindow::AfterPass(const WindowWork::PassEnd& end) {
    // The delay timer's tick that came during the pass comes again.
    if (end.tickAgain && DelayTimer->Mode() == fw::Timer::ModeOff) DelayTimer->SetMode(fw::Timer::ModeSingle);
    if (!end.Any()) return;
    // From the event loop, outside the handler that ran the pass: the delay
    // timer clears its action after the pass, which would drop the close
    // action that hiding everything at the quit sets up.
    const std::weak_ptr<fw::Window> self = weak_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, end] {
            const std::shared_ptr<fw::Window> window = self.lock();
            if (!window || window->IsClosed()) return;
            auto& w = static_cast<MainWindow&>(*window);
            if (end.refreshInfo) fw::Application::Guard([&] { w.fn_DirectoryChanged(0, 0); });
            if (end.addItems && !window->IsClosed()) fw::Application::Guard([&] { w.AddFolderItems({}); });
            if (window->IsClosed()) return;
            fw::Application::Guard([&] {
                if (end.close == WindowWork::Waiting::Quit) {
                    theApp().Quit();
                } else if (end.close == WindowWork::Waiting::Close) {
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
    if (!Work.CloseIsPartOfQuit()) app.Quit();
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
