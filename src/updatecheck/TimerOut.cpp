#include "updatecheck/TimerOut.h"

#include "updatecheck/CheckSocket.h"
#include "updatecheck/VersionCheckClass.h"

TimerOut::TimerOut(CheckSocket& socket) : owner(socket) {
    SetPeriod(socket.owner ? socket.owner->siteTimeout : VersionCheckClass::kDefaultTimeout);
    OnAction = [this] { Action(); };
}

// The socket drops this timer while ending the check: nothing may follow.
void TimerOut::Action() { owner.TimedOut(); }
