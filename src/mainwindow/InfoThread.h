#pragma once

#include "framework/core/Thread.h"

// Computes the current item's info for the main window's info panel.
class InfoThread : public fw::Thread {
protected:
    void Run() override;
};
