#include "mainwindow/SaveThread.h"

#include "framework/core/CriticalSection.h"
#include "mainwindow/MainWindow.h"

SaveThread::SaveThread(MainWindow& window) : w(&window) { SetPriority(1); }

std::shared_ptr<SaveThread> SaveThread::Start(MainWindow& window) {
    auto thread = std::make_shared<SaveThread>(window);
    thread->fw::Thread::Start();
    return thread;
}

void SaveThread::Run() {
    // Whatever the save does, the lock is left as often as it was entered and
    // st is cleared, so a failed save blocks neither later saves nor a bulk
    // hide; the failure itself goes on to the unhandled-exception handler.
    struct Done {
        SaveThread* self;
        // A newer save may have been started beside this one meanwhile: that
        // one stays known, so a quit still waits for it.
        ~Done() {
            if (self->w->st.get() == self) self->w->st = nullptr;
        }
    } done{this};
    fw::CriticalSectionGuard hold(*w->Busy);
    w->SaveData();
}
