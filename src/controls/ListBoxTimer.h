#pragma once

#include "controls/BaseListboxInterface.h"
#include "framework/core/Timer.h"

// The timer behind a list's type-to-select. The list starts it with the
// first typed key (500 ms, repeating) and sets Flag for every further key;
// a tick that finds Flag set only clears it, so the search runs once a whole
// period has passed without a key. It is idle until the list starts it.
class ListBoxTimer : public fw::Timer {
public:
    explicit ListBoxTimer(BaseListboxInterface* target);

    BaseListboxInterface* TargetObject = nullptr;  // not owned: the list owns the timer
    bool Flag = false;

private:
    using fw::Timer::OnAction;  // the ticks are the list's type-to-select
    void Action();
};
