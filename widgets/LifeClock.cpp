#include "widgets/LifeClock.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int64_t kHour = 3600;

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t LifeClock::secondsSince(int32_t lifeTime, int64_t now) {
    return clampToInt32(now - lifeTime);
}

LifeClock::TickStep LifeClock::tickCredit(int32_t elapsed, int64_t now) {
    TickStep step;
    step.elapsed = elapsed;
    if (elapsed < kRecoverySeconds) return step;
    step.credit = true;
    step.elapsed = elapsed - kRecoverySeconds;
    step.lifeTime = clampToInt32(now - step.elapsed);
    return step;
}

LifeClock::ForegroundCredit LifeClock::foregroundCredit(int32_t lives, int32_t lifeTime,
                                                        int64_t now) {
    ForegroundCredit credit;
    credit.lifeTime = lifeTime;
    if (lives >= kMaxLives) return credit;
    // Truncated towards zero, so a life_time in the future (a clock set back) credits nothing.
    const int64_t hours = (now - lifeTime) / kRecoverySeconds;
    if (hours < 1) return credit;
    const int64_t missing = kMaxLives - lives;
    if (hours > missing) {
        credit.lives = static_cast<int32_t>(missing);
    } else {
        // The part of an hour already passed is dropped: the game has always restarted the
        // clock on coming back.
        credit.lives = static_cast<int32_t>(hours);
        credit.lifeTime = clampToInt32(now);
    }
    return credit;
}

std::optional<int32_t> LifeClock::notificationDelay(int32_t lives, int32_t lifeTime, int64_t now,
                                                    const LocalHourAt& localHourAt) {
    if (lives >= kMaxLives) return std::nullopt;
    int64_t passed = now - lifeTime;
    if (passed > kRecoverySeconds) passed = 0;
    int64_t delay = static_cast<int64_t>(kMaxLives - lives) * kRecoverySeconds - passed;
    const int hour = localHourAt(now + delay);
    if (hour < kQuietEndHour || hour > kQuietStartHour) {
        // Hours keep the minutes, so an alarm at 2:37 goes off at 8:37; the delay's own
        // seconds past the minute are added once more, as the game has always done.
        const int64_t seconds = delay % 60;
        const int64_t hours =
            hour < kQuietEndHour ? kQuietEndHour - hour : 24 + kQuietEndHour - hour;
        delay += hours * kHour + seconds;
    }
    return clampToInt32(delay);
}
