#pragma once

#include "platform/ScopedHook.h"

#include <QtGlobal>

#include <atomic>
#include <optional>

// The system facts that the item model and the effects ask for.
namespace Carbon {

// Access for assistive devices: always on here.
bool UIEnabled();

// The packed system version (0x1070 is 10.7.0). Linux reports 0x10A0, so the
// rules for 10.7 and later apply.
qint32 OSVersion();

// True when OSVersion() is at least 0x1070; asked afresh at each call.
bool isLionOrLater();

// Tests only: while one lives, OSVersion() returns `version` (std::nullopt:
// the real value).
class OSVersionOverride : public plat::testing::ScopedHook<std::atomic<qint64>> {
public:
    explicit OSVersionOverride(std::optional<qint32> version);
};

}  // namespace Carbon
