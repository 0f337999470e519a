#pragma once

#include "framework/core/Thread.h"

#include <memory>

class MainWindow;

// Writes the catalog in the background after items were added or removed,
// holding the window's Busy lock for the whole write.
class SaveThread : public fw::Thread {
public:
    explicit SaveThread(MainWindow& w);
    // Makes the thread at priority 1 and starts it.
    static std::shared_ptr<SaveThread> Start(MainWindow& w);

    MainWindow* w;

protected:
    void Run() override;
};
