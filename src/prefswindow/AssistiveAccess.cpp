#include "prefswindow/AssistiveAccess.h"

#include "model/Carbon.h"

#include <QProcess>
#include <QStringList>

namespace AssistiveAccess {

namespace {
std::optional<bool> gEnabledOverride;
SettingsOpener gOpener;
}  // namespace

bool UIEnabled() { return gEnabledOverride ? *gEnabledOverride : Carbon::UIEnabled(); }

void OpenSystemUIPreferences(const QVariantList& parameters) {
    if (gOpener) {
        gOpener(parameters);
        return;
    }
    // A fixed program and arguments, never a shell: whether the desktop has
    // that settings panel or not, nothing is reported.
    QProcess::startDetached(QStringLiteral("gnome-control-center"), {QStringLiteral("universal-access")});
}

UIEnabledOverride::UIEnabledOverride(std::optional<bool> enabled) : ScopedHook(gEnabledOverride, enabled) {}

SettingsOpenerOverride::SettingsOpenerOverride(SettingsOpener opener) : ScopedHook(gOpener, std::move(opener)) {}

}  // namespace AssistiveAccess
