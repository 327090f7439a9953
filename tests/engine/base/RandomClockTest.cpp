#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"

using engine::Clock;
using engine::FixedClock;
using engine::Random;

TEST(Random, ASeedRepeatsTheSameDrawsAndRangesIncludeBothEnds) {
    Random a, b;
    a.seed(42);
    b.seed(42);
    std::vector<int> first, second;
    for (int i = 0; i < 200; ++i) {
        first.push_back(a.nextInt(1, 6));
        second.push_back(b.nextInt(1, 6));
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::set<int>(first.begin(), first.end()), (std::set<int>{1, 2, 3, 4, 5, 6}));

    // The standard fixes the generator's output, so these hold on every machine.
    Random c;
    c.seed(5489);
    EXPECT_EQ(c.nextU32(), 3499211612u);

    EXPECT_EQ(a.nextInt(7, 7), 7);
    EXPECT_EQ(a.nextInt(9, 3), 9);
    for (int i = 0; i < 1000; ++i) {
        double d = a.nextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        int wide = a.nextInt(INT32_MIN, INT32_MAX);
        (void)wide;  // must not overflow (the sanitizer build checks)
    }
}

TEST(Clock, AnInstalledClockIsWhatTheGameSees) {
    auto fixed =
        std::make_shared<FixedClock>(1767225600 + 3600 * 5 + 59, 2 * 3600);  // 05:00:59 UTC
    Clock::install(fixed);
    EXPECT_EQ(Clock::now(), 1767225600 + 3600 * 5 + 59);
    EXPECT_EQ(Clock::localHour(), 7);  // UTC + 2
    for (int i = 0; i < 60; ++i) fixed->advance(1.0 / 60);
    EXPECT_EQ(Clock::now(), 1767225600 + 3600 * 5 + 60);  // frame steps add up to a second
    fixed->advance(23 * 3600);
    EXPECT_EQ(Clock::localHour(), 6);
    Clock::install(nullptr);
    EXPECT_GT(Clock::now(), 1700000000);  // the system clock is back
}

TEST(Clock, AGameTimeClockMovesOnlyWithGameTimeAndJumps) {
    // The local hour is the system zone's; pin one (POSIX: "XYZ-3" is three hours east of UTC).
    const char* oldZone = std::getenv("TZ");
    const std::string saved = oldZone ? oldZone : "";
    setenv("TZ", "XYZ-3", 1);
    tzset();

    auto clock = std::make_shared<engine::GameTimeClock>(1767225600);  // 2026-01-01 00:00 UTC
    Clock::install(clock);
    EXPECT_EQ(Clock::now(), 1767225600);
    EXPECT_EQ(Clock::localHour(), 3);
    for (int i = 0; i < 120; ++i) Clock::gameTimePassed(1.0 / 60);
    EXPECT_EQ(Clock::now(), 1767225602);
    clock->jump(2 * 3600);
    EXPECT_EQ(Clock::now(), 1767225602 + 7200);
    EXPECT_EQ(Clock::localHour(), 5);

    // A fixed clock is moved by hand only: the loops' game time leaves it alone.
    auto fixed = std::make_shared<FixedClock>(1767225600);
    Clock::install(fixed);
    Clock::gameTimePassed(30);
    EXPECT_EQ(Clock::now(), 1767225600);

    Clock::install(nullptr);
    if (oldZone) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}
