/*
 * Every tick passes the stored parameter to the receiver's Notified, raising NilObjectException
 * instead when there is no receiver.
 */
#include "controls/NotifyTimer.h"

#include "framework/core/Exceptions.h"

#include <utility>

NotifyTimer::NotifyTimer(NotificableInterface* receiver, QVariant parameter)
    : mReceiver(receiver), mParameter(std::move(parameter)) {
    OnAction = [this] { Action(); };
}

void NotifyTimer::Action() {
    if (mReceiver == nullptr) throw fw::NilObjectException(QStringLiteral("NotifyTimer has no receiver"));
    mReceiver->Notified(mParameter);
}
