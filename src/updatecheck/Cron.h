#pragma once

#include "framework/core/Timer.h"

class App;

// The update timer: every five minutes while it repeats, it starts the
// weekly background check once more than a week has passed since the last
// check ended and no check is running.
class Cron : public fw::Timer {
public:
    Cron();

    static constexpr int kPeriodMs = 300000;
    static constexpr double kWeekSeconds = 604800;

    // Whether a tick at now starts a check (seconds of fw::Date).
    static bool CheckIsDue(double now, double lastCheck, bool checkInProgress);

    // For the launch: makes app.checktimer (off, five-minute period) when
    // there is none, and lets it repeat when automatic checks are on.
    static void Install(App& app);

    // The current time in fw::Date seconds, by the framework's clock.
    static double Now();

private:
    using fw::Timer::OnAction;  // a tick is always the weekly check's
    void Action();
};
