/*
 * Hands each fired outcome name to the attached handler; with none attached, firing does nothing.
 */
#include "updatecheck/VersionCheckEventNotificator.h"

VersionCheckEventNotificator::VersionCheckEventNotificator() = default;

VersionCheckEventNotificator::~VersionCheckEventNotificator() = default;

void VersionCheckEventNotificator::FireEvent(const QString& name) {
    if (EventFired) EventFired(name);
}
