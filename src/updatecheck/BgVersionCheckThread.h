#pragma once

#include "framework/core/Thread.h"

// Starts the weekly check without a notifier, its errors kept silent.
class BgVersionCheckThread : public fw::Thread {
protected:
    void Run() override;
};
