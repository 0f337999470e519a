/*
 * Implements the update timer: Install creates it once and lets it repeat only when automatic
 * checks are on. Each tick reads the shared app state and starts a background check thread when
 * CheckIsDue agrees.
 */
#include "updatecheck/Cron.h"

#include "app/App.h"
#include "framework/core/Date.h"
#include "model/AppState.h"
#include "updatecheck/BgVersionCheckThread.h"

#include <memory>

Cron::Cron() {
    SetPeriod(kPeriodMs);
    OnAction = [this] { Action(); };
}

bool Cron::CheckIsDue(double now, double lastCheck, bool checkInProgress) {
    return now - lastCheck > kWeekSeconds && !checkInProgress;
}

void Cron::Install(App& app) {
    if (!app.checktimer) app.checktimer = std::make_shared<Cron>();
    if (app.autocheckforupdates) app.checktimer->SetMode(ModeMultiple);
}

double Cron::Now() { return fw::Date().TotalSeconds(); }

void Cron::Action() {
    if (!AppState::Exists()) return;
    AppState& state = AppState::Instance();
    // No stored check counts as time zero, so a check is due at the first tick.
    const double last = state.lastupdatecheck ? state.lastupdatecheck->TotalSeconds() : 0;
    if (!CheckIsDue(Now(), last, state.updateCheckinProgress)) return;
    std::make_shared<BgVersionCheckThread>()->Start();
}
