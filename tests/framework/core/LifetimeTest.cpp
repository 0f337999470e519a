/*
 * Tests Lifetime and LifeWatch: an owner holds a Lifetime and hands out watches, and each watch,
 * copies included, reports Alive until that owner's Lifetime is destroyed. Target shows the use
 * the tests rely on, a callback that checks its watch before touching what it belongs to.
 */
#include "framework/core/Lifetime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// An object kept by value that hands out a callback which may outlive it.
struct Target {
    explicit Target(int& calls) : calls(calls) {}
    // A reference to a counter outside the target, so calls can still be counted after the target
    // is gone.
    int& calls;
    fw::Lifetime life;

    std::function<void()> Callback() {
        // Captures the counter and a watch, not the target, so calling it after the target died
        // reads no freed memory.
        return [&counter = calls, watch = life.Watch()] {
            if (watch.Alive()) ++counter;
        };
    }
};

}  // namespace

TEST(LifetimeTest, AWatchReportsTheOwnerAliveUntilItIsDestroyed) {
    std::optional<fw::Lifetime> life;
    life.emplace();
    const fw::LifeWatch watch = life->Watch();
    const fw::LifeWatch copy = watch;
    EXPECT_TRUE(watch.Alive());
    EXPECT_TRUE(copy.Alive());
    EXPECT_TRUE(life->Watch().Alive()) << "a later watch sees the same life";
    life.reset();
    EXPECT_FALSE(watch.Alive());
    EXPECT_FALSE(copy.Alive());
}

TEST(LifetimeTest, AnEmptyWatchIsNeverAlive) { EXPECT_FALSE(fw::LifeWatch().Alive()); }

TEST(LifetimeTest, EachOwnerHasALifeOfItsOwn) {
    std::optional<fw::Lifetime> first;
    first.emplace();
    const fw::Lifetime second;
    const fw::LifeWatch watch = second.Watch();
    // Destroying one Lifetime leaves the watches of another alive.
    first.reset();
    EXPECT_TRUE(watch.Alive());
}

TEST(LifetimeTest, ACallbackThatOutlivesItsTargetDoesNothing) {
    int calls = 0;
    std::function<void()> callback;
    {
        Target target(calls);
        callback = target.Callback();
        callback();
        EXPECT_EQ(calls, 1);
    }
    callback();
    EXPECT_EQ(calls, 1);
}

TEST(LifetimeTest, AWatchTakenInsideACallbackSeesTheTargetDieThere) {
    // The pattern of an event handler that may destroy its own sender.
    int calls = 0;
    auto target = std::make_unique<Target>(calls);
    const fw::LifeWatch watch = target->life.Watch();
    // The handler destroys the target through the unique_ptr, and the watch taken before sees the
    // death at once.
    const std::function<void()> handler = [&target] { target.reset(); };
    handler();
    EXPECT_FALSE(watch.Alive());
}
