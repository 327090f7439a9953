#include "widgets/LifeClock.h"

#include <gtest/gtest.h>

#include "engine/base/Clock.h"

#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;
// 2026-01-01 00:00 UTC.
constexpr int64_t kDay = 1767225600;
constexpr int64_t kNoon = kDay + 12 * kHour;

// The quiet-hours cases read the C library's local hour; pin the zone so they hold anywhere.
class LifeClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
        setZone("UTC");
    }
    void TearDown() override {
        if (savedTz_) {
            setenv("TZ", savedTz_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void setZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    std::optional<std::string> savedTz_;
};

}  // namespace

TEST_F(LifeClockTest, ATickCreditsOnceTheHourIsFullAndKeepsTheRest) {
    const struct {
        int32_t elapsed;
        bool credit;
        int32_t after;
    } cases[] = {
        {-50, false, -50},    {0, false, 0},
        {3599, false, 3599},  {3600, true, 0},
        {3601, true, 1},      {5400, true, 1800},
        {14500, true, 10900}, {INT32_MAX, true, INT32_MAX - 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        const auto step = LifeClock::tickCredit(c.elapsed, kNoon);
        EXPECT_EQ(step.credit, c.credit);
        EXPECT_EQ(step.elapsed, c.after);
        // The record's life_time then says the same as the counter.
        if (c.credit) {
            EXPECT_EQ(step.lifeTime, kNoon - c.after);
        }
    }
    EXPECT_EQ(LifeClock::secondsSince(INT32_MIN, kNoon), INT32_MAX);
    EXPECT_EQ(LifeClock::secondsSince(static_cast<int32_t>(kNoon - 90), kNoon), 90);
}

TEST_F(LifeClockTest, ComingBackCreditsTheWholeHoursAway) {
    const struct {
        const char* what;
        int32_t lives;
        int64_t ago;
        int32_t add;
        int64_t lifeTime;  // relative to now
    } cases[] = {
        // 3 + 2 is not above 5: the hours are credited and the clock restarts.
        {"lives 3, 2 h 10 min", 3, 2 * kHour + 10 * kMinute, 2, 0},
        // 4 + 2 passes 5: filled up, life_time left alone.
        {"lives 4, 2 h 10 min", 4, 2 * kHour + 10 * kMinute, 1, -(2 * kHour + 10 * kMinute)},
        {"lives 4, exactly an hour", 4, kHour, 1, 0},
        {"lives 0, a day", 0, 24 * kHour, 5, -24 * kHour},
        // Lives still short: the clock restarts and the 50 minutes towards the next are gone.
        {"lives 2, 1 h 50 min", 2, kHour + 50 * kMinute, 1, 0},
        {"lives 0, 3 h 5 min", 0, 3 * kHour + 5 * kMinute, 3, 0},
        {"lives 2, 59 min 59 s", 2, kHour - 1, 0, -(kHour - 1)},
        {"lives 5, 10 h", 5, 10 * kHour, 0, -10 * kHour},
        {"lives 9, 10 h", 9, 10 * kHour, 0, -10 * kHour},
        // A clock set back puts life_time in the future: nothing, whatever the distance.
        {"lives 1, 2 h ahead", 1, -2 * kHour, 0, 2 * kHour},
        {"lives 1, 30 min ahead", 1, -30 * kMinute, 0, 30 * kMinute},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto credit =
            LifeClock::foregroundCredit(c.lives, static_cast<int32_t>(kNoon - c.ago), kNoon);
        EXPECT_EQ(credit.lives, c.add);
        EXPECT_EQ(credit.lifeTime, kNoon + c.lifeTime);
    }
    // A record that never started its clock (life_time 0) fills up without overflowing.
    const auto never = LifeClock::foregroundCredit(2, 0, kNoon);
    EXPECT_EQ(never.lives, 3);
    EXPECT_EQ(never.lifeTime, 0);
}

TEST_F(LifeClockTest, TheNotificationWaitsForEveryLifeAndSkipsTheNight) {
    const struct {
        const char* what;
        int32_t lives;
        int64_t passed;
        int64_t fireAt;  // now + the plain delay
        std::optional<int32_t> delay;
    } cases[] = {
        {"lives 2, 20 min in, afternoon", 2, 20 * kMinute, kDay + 14 * kHour + 40 * kMinute, 9600},
        // Now is 23:57, but the fire time (2:37) is what counts: 6 hours more.
        {"fires at 2:37", 2, 20 * kMinute, kDay + 2 * kHour + 37 * kMinute, 9600 + 6 * 3600},
        // 2366 s is 39 min 26 s: the 26 seconds are added once more.
        {"fires at 23:05", 4, 1234, kDay + 23 * kHour + 5 * kMinute, 2366 + 9 * 3600 + 26},
        {"fires at 0:00", 4, 0, kDay, 3600 + 8 * 3600},
        {"fires at 7:59:59", 3, 1, kDay + 8 * kHour - 1, 7199 + 3600 + 59},
        {"fires at 8:00", 3, 0, kDay + 8 * kHour, 7200},
        {"fires at 22:59:59", 3, 1, kDay + 23 * kHour - 1, 7199},
        {"fires at 23:00", 3, 0, kDay + 23 * kHour, 7200 + 9 * 3600},
        // More than an hour since life_time counts as nothing passed.
        {"passed 3601", 3, 3601, kDay + 12 * kHour, 7200},
        {"passed 3600", 4, 3600, kDay + 12 * kHour, 0},
        {"lives 0", 0, 0, kDay + 18 * kHour, 5 * 3600},
        {"lives 5", 5, 0, kNoon, std::nullopt},
        {"lives 6", 6, 0, kNoon, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The plain delay the fire time stands for, to place now.
        const int64_t plain = (5 - c.lives) * 3600 - (c.passed > 3600 ? 0 : c.passed);
        const int64_t now = c.fireAt - (c.lives < 5 ? plain : 0);
        const int32_t lifeTime = static_cast<int32_t>(now - c.passed);
        EXPECT_EQ(LifeClock::notificationDelay(c.lives, lifeTime, now, &engine::Clock::localHourAt),
                  c.delay);
    }
}

TEST_F(LifeClockTest, TheNightIsTheLocalOneOfTheFireTime) {
    // A zone nine hours east of UTC: 14:40 UTC is 23:40 there.
    int asked = -1;
    const auto east = [&](int64_t t) {
        asked = static_cast<int>(t - kDay);
        return static_cast<int>(((t + 9 * kHour) % 86400) / kHour);
    };
    const int64_t now = kDay + 12 * kHour;
    EXPECT_EQ(LifeClock::notificationDelay(2, static_cast<int32_t>(now - 1200), now, east),
              9600 + 9 * 3600);
    EXPECT_EQ(asked, 12 * kHour + 9600);

    // The wall clock answers for any time, in its own zone.
    engine::SystemClock system;
    EXPECT_EQ(system.localHourAt(kDay + 5 * kHour + 59 * kMinute), 5);
    setZone("XST-9");
    EXPECT_EQ(system.localHourAt(kDay + 5 * kHour + 59 * kMinute), 14);
    EXPECT_EQ(system.localHourAt(kDay + 20 * kHour), 5);
    EXPECT_EQ(engine::FixedClock(0, 9 * 3600).localHourAt(kDay + 20 * kHour), 5);
}
