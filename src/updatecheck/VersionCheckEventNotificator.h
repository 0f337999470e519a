#pragma once

#include "framework/core/Lifetime.h"

#include <QString>

#include <functional>

// How a window hears the outcome of a check it started: the check sets
// Error (0 after a found update) and then fires "UpdateAvailable" or "Error".
class VersionCheckEventNotificator {
public:
    VersionCheckEventNotificator();
    virtual ~VersionCheckEventNotificator();
    VersionCheckEventNotificator(const VersionCheckEventNotificator&) = delete;
    VersionCheckEventNotificator& operator=(const VersionCheckEventNotificator&) = delete;

    qint32 Error = 0;

    // Raises EventFired(name) when a handler is attached; else nothing.
    virtual void FireEvent(const QString& name);

    std::function<void(const QString& name)> EventFired;

    // Reports death when the notifier is destroyed, so a check that outlives
    // the window it was started from does not tell a dead object.
    fw::LifeWatch Life() const { return mLife.Watch(); }

private:
    fw::Lifetime mLife;
};
