#pragma once

#include "framework/core/Thread.h"

#include <memory>

class MainWindow;

// Writes the catalog in the background after items were added or removed,
// holding the window's Busy lock for the whole write.
class SaveThread : public fw::Thread {
public:
    // For the window that asks; a window gone by the time the thread runs
    // gets nothing saved.
    explicit SaveThread(std::weak_ptr<MainWindow> window);
    // Makes the thread at priority 1 and starts it.
    static std::shared_ptr<SaveThread> Start(std::weak_ptr<MainWindow> window);

private:
    using fw::Thread::OnRun;  // its work is always the save
    void Run();

private:
    std::weak_ptr<MainWindow> mWindow;
};
