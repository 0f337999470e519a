#pragma once

#include "framework/core/Thread.h"

// Starts the weekly check without a notifier, its errors kept silent.
class BgVersionCheckThread : public fw::Thread {
public:
    BgVersionCheckThread() { OnRun = [this] { Run(); }; }

private:
    using fw::Thread::OnRun;  // its work is always the check
    void Run();
};
