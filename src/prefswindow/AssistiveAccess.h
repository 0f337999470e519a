#pragma once

#include "platform/ScopedHook.h"

#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

// Access for assistive devices, which clearing the recent-items lists needs,
// and the way to the desktop's settings where the user switches it on.
namespace AssistiveAccess {

// Asked afresh at every call. The Linux desktop has no such switch, so it
// answers true unless a test says otherwise.
bool UIEnabled();

// Opens the desktop's accessibility settings; nothing is reported back.
void OpenSystemUIPreferences(const QVariantList& parameters = {});

// Tests, while one lives: the answer UIEnabled gives (std::nullopt: the real
// one), and a recorder that takes the place of opening the settings.
class UIEnabledOverride : public plat::testing::ScopedHook<std::optional<bool>> {
public:
    explicit UIEnabledOverride(std::optional<bool> enabled);
};
using SettingsOpener = std::function<void(const QVariantList&)>;
class SettingsOpenerOverride : public plat::testing::ScopedHook<SettingsOpener> {
public:
    explicit SettingsOpenerOverride(SettingsOpener opener);
};

}  // namespace AssistiveAccess
