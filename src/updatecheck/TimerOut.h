#pragma once

#include "framework/core/Timer.h"

class CheckSocket;

// Ends a check whose exchange made no progress for its time-out. Single
// shot; the socket owns it, and dropping it means it never fires.
class TimerOut : public fw::Timer {
public:
    explicit TimerOut(CheckSocket& owner);

    CheckSocket& owner;

private:
    using fw::Timer::OnAction;  // a time-out always ends the check
    void Action();
};
