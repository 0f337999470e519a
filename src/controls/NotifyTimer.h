#pragma once

#include "controls/NotificableInterface.h"
#include "framework/core/Timer.h"

#include <QVariant>

// A timer whose every tick calls its receiver's Notified with the same
// parameter. It starts off: the maker sets Period and Mode, and the receiver
// usually stops it (Mode 0) from inside Notified when its animation is over.
//
// The receiver owns its timer, so the timer only points back at it; a timer
// made without a receiver raises NilObjectException on every tick.
class NotifyTimer : public fw::Timer {
public:
    NotifyTimer(NotificableInterface* receiver, QVariant parameter);

    NotificableInterface* Receiver() const { return mReceiver; }
    const QVariant& Parameter() const { return mParameter; }

private:
    using fw::Timer::OnAction;  // every tick goes to the receiver
    void Action();

protected:
    NotificableInterface* mReceiver;
    QVariant mParameter;
};
