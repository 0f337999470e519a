#include "mainwindow/InfoThread.h"

#include "app/App.h"
#include "mainwindow/MainWindow.h"

void InfoThread::Run() {
    // The window may have closed, or even gone, since the thread was started.
    const std::shared_ptr<MainWindow> w = mWindow.lock();
    if (w && !w->IsClosed() && theApp().MainWin() == w) w->ProcessInfo();
}
