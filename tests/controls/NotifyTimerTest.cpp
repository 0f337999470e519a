/*
 * Tests the timer that calls a receiver's Notified with one fixed parameter on every tick. A
 * manual clock moves time only when the test advances it, so tick counts follow from period and
 * advance: 240 ms at an 80 ms period gives three ticks. The Receiver records each parameter and
 * can switch off its own timer from inside Notified. A timer with no receiver must report an error
 * on each tick instead.
 */
#include "support/ControlsTestSupport.h"

#include "controls/NotifyTimer.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Testing.h"

#include <QVariant>

#include <memory>

namespace {

// Stops its timer after a set number of ticks, as the animations do.
class Receiver : public NotificableInterface {
public:
    void Notified(const QVariant& parameter) override {
        received.push_back(parameter);
        // A stopAfter of zero never stops the timer; otherwise it is switched off from inside the
        // tick that reaches the count.
        if (stopAfter > 0 && static_cast<int>(received.size()) == stopAfter) timer->SetMode(fw::Timer::ModeOff);
    }
    std::vector<QVariant> received;
    int stopAfter = 0;
    std::unique_ptr<NotifyTimer> timer;
};

TEST(NotifyTimerTest, EveryTickPassesTheSameParameter) {
    struct Case {
        QVariant parameter;
    };
    // Null, true and false must each arrive unchanged; checking isNull as well tells a null
    // variant apart from false.
    for (const Case& c : {Case{QVariant()}, Case{QVariant(true)}, Case{QVariant(false)}}) {
        fw::testing::ManualClock clock;
        Receiver receiver;
        receiver.timer = std::make_unique<NotifyTimer>(&receiver, c.parameter);
        receiver.timer->SetPeriod(80);
        clock.Advance(500);
        EXPECT_TRUE(receiver.received.empty()) << "a new timer waits for its mode";
        receiver.timer->SetMode(fw::Timer::ModeMultiple);
        clock.Advance(240);
        ASSERT_EQ(receiver.received.size(), 3u);
        for (const QVariant& got : receiver.received) {
            EXPECT_EQ(got.isNull(), c.parameter.isNull());
            EXPECT_EQ(got, c.parameter);
        }
    }
}

TEST(NotifyTimerTest, StoppedFromNotifiedUntilStartedAgain) {
    fw::testing::ManualClock clock;
    Receiver receiver;
    receiver.timer = std::make_unique<NotifyTimer>(&receiver, QVariant(7));
    receiver.timer->SetPeriod(50);
    receiver.stopAfter = 2;
    receiver.timer->SetMode(fw::Timer::ModeMultiple);
    // Stopped after two ticks at 50 ms, the rest of the 1000 ms adds nothing.
    clock.Advance(1000);
    EXPECT_EQ(receiver.received.size(), 2u);
    receiver.stopAfter = 0;
    receiver.timer->SetMode(fw::Timer::ModeMultiple);
    // Restarted, 150 ms at 50 ms adds three ticks to the earlier two.
    clock.Advance(150);
    EXPECT_EQ(receiver.received.size(), 5u);
    EXPECT_EQ(receiver.received.back(), QVariant(7));
}

TEST(NotifyTimerTest, TimerWithoutReceiverReportsNilOnEveryTick) {
    controlstest::CollectedErrors errors;
    fw::testing::ManualClock clock;
    NotifyTimer timer(nullptr, QVariant());
    timer.SetPeriod(10);
    timer.SetMode(fw::Timer::ModeMultiple);
    // Each of the three 10 ms ticks is caught and collected rather than ending the test, and the
    // first is the nil-object error.
    clock.Advance(30);
    ASSERT_EQ(errors.errors.size(), 3u);
    EXPECT_THROW(std::rethrow_exception(errors.errors.front()), fw::NilObjectException);
}

}  // namespace
