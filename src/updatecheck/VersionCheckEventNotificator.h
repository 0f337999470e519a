#pragma once

#include <QString>

#include <functional>
#include <memory>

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

    // Expires when the notifier is destroyed, so a check that outlives the
    // window it was started from does not tell a dead object.
    std::weak_ptr<const void> Life() const { return mLife; }

private:
    std::shared_ptr<const void> mLife = std::make_shared<int>(0);
};
