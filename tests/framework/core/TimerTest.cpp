/*
 * Tests fw::Timer on a ManualClock, where Advance fires due timers deterministically, and on the
 * real clock through WaitUntil. RecordingTimer logs the manual time of each firing; the
 * parameterised test checks every mode over 350 ms at a 100 ms period, and the rest cover
 * defaults, re-arming, firing order, exceptions from actions, a timer destroyed in its action and
 * the move between real and manual clocks.
 */
#include "framework/core/Application.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Testing.h"
#include "framework/core/Timer.h"
#include "framework/core/Yield.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records the manual time of every tick.
class RecordingTimer : public fw::Timer {
public:
    RecordingTimer() {
        // ManualClock::Active is used unchecked, so these timers are fired only while a
        // ManualClock exists.
        OnAction = [this] { fired.push_back(fw::testing::ManualClock::Active()->Now()); };
    }
    std::vector<std::int64_t> fired;
};

struct ModeCase {
    int mode;
    std::vector<std::int64_t> expectedFirings;  // within 350 ms at a period of 100
    // Single reads back 0 after firing once; the unknown mode 7 never fires and reads back 0.
    int modeAfter;
};

class TimerModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(TimerModeTest, FiresAsItsModeSays) {
    fw::testing::ManualClock clock;
    RecordingTimer timer;
    timer.SetPeriod(100);
    timer.SetMode(GetParam().mode);
    // 99 is one short of the period; the further 251 bring the total to 350, past firings at 100,
    // 200 and 300.
    clock.Advance(99);
    EXPECT_TRUE(timer.fired.empty());
    clock.Advance(251);
    EXPECT_EQ(timer.fired, GetParam().expectedFirings);
    EXPECT_EQ(timer.Mode(), GetParam().modeAfter);
}

INSTANTIATE_TEST_SUITE_P(Modes, TimerModeTest,
                         ::testing::Values(ModeCase{fw::Timer::ModeOff, {}, 0},
                                           ModeCase{fw::Timer::ModeSingle, {100}, 0},
                                           ModeCase{fw::Timer::ModeMultiple, {100, 200, 300}, 2},
                                           ModeCase{7, {}, 0}));

TEST(TimerTest, NewTimerIsOffWithAPeriodOfOneSecond) {
    fw::Timer timer;
    EXPECT_EQ(timer.Mode(), fw::Timer::ModeOff);
    EXPECT_EQ(timer.Period(), 1000);
}

TEST(TimerTest, SettingTheModePeriodOrResetStartsTheCountdownAfresh) {
    fw::testing::ManualClock clock;
    RecordingTimer timer;
    timer.SetPeriod(100);
    timer.SetMode(fw::Timer::ModeMultiple);
    clock.Advance(60);
    // Trace: re-arming at 60 moves the due time to 160, so nothing fires by 120; Reset at 120
    // makes it 220, so nothing by 219; SetPeriod(50) at 219 makes it 269, which the next 50 ms
    // reaches.
    timer.SetMode(fw::Timer::ModeMultiple);
    clock.Advance(60);
    EXPECT_TRUE(timer.fired.empty());
    timer.Reset();
    clock.Advance(99);
    EXPECT_TRUE(timer.fired.empty());
    timer.SetPeriod(50);
    clock.Advance(50);
    EXPECT_EQ(timer.fired, (std::vector<std::int64_t>{269}));

    timer.SetMode(fw::Timer::ModeOff);
    timer.Reset();  // does not start an idle timer
    clock.Advance(1000);
    EXPECT_EQ(timer.fired.size(), 1u);
}

TEST(TimerTest, DueTimersFireInOrderOfDueTimeThenOfArming) {
    fw::testing::ManualClock clock;
    std::vector<char> order;
    fw::Timer a([&] { order.push_back('a'); });
    fw::Timer b([&] { order.push_back('b'); });
    fw::Timer c([&] { order.push_back('c'); });
    a.SetPeriod(30);
    b.SetPeriod(10);
    c.SetPeriod(30);
    c.SetMode(fw::Timer::ModeSingle);
    a.SetMode(fw::Timer::ModeSingle);
    b.SetMode(fw::Timer::ModeMultiple);
    // b fires at 10 and 20; at 30 c, a and b are all due, and they fire in arming order: c and a
    // armed at 0, b re-armed at 20.
    clock.Advance(30);
    EXPECT_EQ(order, (std::vector<char>{'b', 'b', 'c', 'a', 'b'}));
}

TEST(TimerTest, SingleShotActionMayStartItAgain) {
    fw::testing::ManualClock clock;
    int count = 0;
    fw::Timer timer;
    timer.OnAction = [&] {
        // Re-arming from the action gives firings at 10, 20 and 30; the third leaves it off.
        if (++count < 3) timer.SetMode(fw::Timer::ModeSingle);
    };
    timer.SetPeriod(10);
    timer.SetMode(fw::Timer::ModeSingle);
    clock.Advance(100);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(timer.Mode(), fw::Timer::ModeOff);
}

TEST(TimerTest, ExceptionFromActionReachesTheHandlerAndTheTimerGoesOn) {
    std::vector<std::exception_ptr> errors;
    fw::Application::SetUnhandledExceptionHandler([&](std::exception_ptr e) { errors.push_back(e); });
    fw::testing::ManualClock clock;
    int count = 0;
    fw::Timer timer([&] {
        ++count;
        throw fw::NilObjectException();
    });
    timer.SetPeriod(10);
    timer.SetMode(fw::Timer::ModeMultiple);
    // Both firings, at 10 and 20, throw; the handler gets each and the repeating timer keeps
    // going.
    clock.Advance(20);
    // Cleared while errors still lives, since the handler captures it by reference.
    fw::Application::SetUnhandledExceptionHandler({});
    EXPECT_EQ(count, 2);
    EXPECT_EQ(errors.size(), 2u);
}

TEST(TimerTest, TimerMayDestroyItselfInItsAction) {
    fw::testing::ManualClock clock;
    auto timer = std::make_unique<fw::Timer>();
    int count = 0;
    timer->OnAction = [&] {
        ++count;
        // Destroys the timer inside its own action; the remaining 45 ms must not fire it again.
        timer.reset();
    };
    timer->SetPeriod(5);
    timer->SetMode(fw::Timer::ModeMultiple);
    clock.Advance(50);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(timer, nullptr);
}

TEST(TimerTest, RealClockTimersMoveOntoTheManualClockAndBack) {
    int count = 0;
    fw::Timer timer([&] { ++count; });
    timer.SetPeriod(10);
    timer.SetMode(fw::Timer::ModeMultiple);
    {
        fw::testing::ManualClock clock;
        // The real clock no longer drives it.
        fw::WaitUntil([] { return false; }, 40);
        EXPECT_EQ(count, 0);
        // Manual time now drives it: 10 ms gives one firing.
        clock.Advance(10);
        EXPECT_EQ(count, 1);
    }
    // Once the manual clock is gone, the real clock drives the timer again.
    EXPECT_TRUE(fw::WaitUntil([&] { return count >= 3; }, 60000));
}

TEST(TimerTest, RealTimerDestroyedInItsActionIsSafe) {
    auto timer = std::make_unique<fw::Timer>();
    bool fired = false;
    timer->OnAction = [&] {
        fired = true;
        timer.reset();
    };
    timer->SetPeriod(1);
    timer->SetMode(fw::Timer::ModeMultiple);
    EXPECT_TRUE(fw::WaitUntil([&] { return fired; }, 60000));
    fw::WaitUntil([] { return false; }, 20);  // lets the deferred deletion run
    EXPECT_EQ(timer, nullptr);
}

}  // namespace
