#pragma once

#include <QVariant>

// An object that a NotifyTimer calls back on every tick, with the value the
// timer was made with (a null QVariant when it was made with none).
class NotificableInterface {
public:
    virtual ~NotificableInterface() = default;
    virtual void Notified(const QVariant& parameter) = 0;
};
