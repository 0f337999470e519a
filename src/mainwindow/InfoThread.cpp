#include "mainwindow/InfoThread.h"

#include "app/App.h"
#include "mainwindow/MainWindow.h"

void InfoThread::Run() {
    // The window may have closed since the thread was started.
    if (MainWindow* w = theApp().mWin) w->ProcessInfo();
}
