#pragma once

#include "framework/core/Thread.h"

#include <memory>

class MainWindow;

// Computes the current item's info for the main window's info panel.
class InfoThread : public fw::Thread {
public:
    // For the window that asks; a window gone or replaced by the time the
    // thread runs gets nothing computed.
    explicit InfoThread(std::weak_ptr<MainWindow> window) : mWindow(std::move(window)) {
        OnRun = [this] { Run(); };
    }

private:
    using fw::Thread::OnRun;  // its work is always the computation
    void Run();

private:
    std::weak_ptr<MainWindow> mWindow;
};
