#include "framework/core/Clock.h"
#include "framework/core/Date.h"
#include "platform/ScopedHook.h"
#include "framework/core/Testing.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <atomic>
#include <optional>

namespace {

// Two hooks as the code they steer declares them: a slot of its own and a
// named override over it.
QString gPath;
class PathOverride : public plat::testing::ScopedHook<QString> {
public:
    explicit PathOverride(QString path) : ScopedHook(gPath, std::move(path)) {}
};

std::atomic<int> gVersion{7};
class VersionOverride : public plat::testing::ScopedHook<std::atomic<int>> {
public:
    explicit VersionOverride(int version) : ScopedHook(gVersion, version) {}
};

TEST(ScopedHookTest, EachScopePutsBackTheValueItFound) {
    gPath = QStringLiteral("real");
    {
        const PathOverride outer(QStringLiteral("outer"));
        EXPECT_EQ(gPath, "outer");
        {
            const PathOverride inner(QStringLiteral("inner"));
            EXPECT_EQ(gPath, "inner");
        }
        EXPECT_EQ(gPath, "outer");
        // A test that swaps an override part way through ends with the first value.
        std::optional<PathOverride> swapped(QStringLiteral("a"));
        swapped.emplace(QStringLiteral("b"));
        EXPECT_EQ(gPath, "b");
    }
    EXPECT_EQ(gPath, "real");

    {
        const VersionOverride version(0x10A0);
        EXPECT_EQ(gVersion.load(), 0x10A0);
    }
    EXPECT_EQ(gVersion.load(), 7);
}

TEST(ClockTest, AManualClockMovesTimeTicksAndTheDateTogether) {
    const std::int64_t realBefore = QDateTime::currentMSecsSinceEpoch();
    {
        fw::testing::ManualClock clock;
        EXPECT_EQ(fw::clock::Milliseconds(), 0);
        // The calendar starts from the real date.
        EXPECT_GE(fw::clock::CalendarMilliseconds(), realBefore);
        EXPECT_LE(fw::clock::CalendarMilliseconds(), QDateTime::currentMSecsSinceEpoch());

        const fw::Date start(3'900'000'000.0);
        clock.SetDate(start);
        clock.Advance(1500);
        EXPECT_EQ(fw::clock::Milliseconds(), 1500);
        EXPECT_EQ(fw::clock::Ticks(), 90);
        EXPECT_EQ(fw::Date().TotalSeconds(), start.TotalSeconds() + 1.5);
        clock.SetDate(start);  // a date set later holds from the clock's current time on
        clock.Advance(500);
        EXPECT_EQ(fw::Date().TotalSeconds(), start.TotalSeconds() + 0.5);
    }
    // Real time again once the clock goes.
    const double realNow = fw::Date::FromDateTime(QDateTime::currentDateTimeUtc()).TotalSeconds();
    EXPECT_NEAR(fw::Date().TotalSeconds(), realNow, 5);
    EXPECT_GT(fw::clock::Milliseconds(), 1500);
}

}  // namespace
