#include "mainwindow/SaveThread.h"

#include "framework/core/CriticalSection.h"
#include "framework/core/ReleaseLater.h"
#include "mainwindow/MainWindow.h"

SaveThread::SaveThread(std::weak_ptr<MainWindow> window) : mWindow(std::move(window)) {
    SetPriority(1);
    OnRun = [this] { Run(); };
}

std::shared_ptr<SaveThread> SaveThread::Start(std::weak_ptr<MainWindow> window) {
    auto thread = std::make_shared<SaveThread>(std::move(window));
    thread->fw::Thread::Start();
    return thread;
}

void SaveThread::Run() {
    std::shared_ptr<MainWindow> w = mWindow.lock();
    if (!w) return;
    // Whatever the save does, the lock is left as often as it was entered and
    // st is cleared, so a failed save blocks neither later saves nor a bulk
    // hide; the failure itself goes on to the unhandled-exception handler.
    struct Done {
        SaveThread* self;
        std::shared_ptr<MainWindow>& w;
        ~Done() {
            // A newer save may have been started beside this one meanwhile:
            // that one stays known, so a quit still waits for it.
            if (w->st.get() == self) w->st = nullptr;
            // The window may have been let go while it saved; it goes on the
            // event loop, never on this thread's stack.
            fw::ReleaseLater(std::move(w));
        }
    } done{this, w};
    fw::CriticalSectionGuard hold(*w->Busy);
    w->SaveData();
}
