/*
 * Answers the system facts with fixed values. A test can override the reported version through an
 * atomic slot, where -1 means no override.
 */
#include "model/Carbon.h"

#include <atomic>

namespace Carbon {

namespace {

constexpr qint32 kReportedVersion = 0x10A0;
constexpr qint64 kNoOverride = -1;
std::atomic<qint64> gVersionOverride{kNoOverride};

}  // namespace

bool UIEnabled() { return true; }

qint32 OSVersion() {
    const qint64 forced = gVersionOverride.load(std::memory_order_relaxed);
    return forced == kNoOverride ? kReportedVersion : qint32(forced);
}

// Above 0x106F means at least 0x1070, so the default 0x10A0 gives true.
bool isLionOrLater() { return OSVersion() > 0x106F; }

OSVersionOverride::OSVersionOverride(std::optional<qint32> version)
    : ScopedHook(gVersionOverride, version ? qint64(*version) : kNoOverride) {}

}  // namespace Carbon
