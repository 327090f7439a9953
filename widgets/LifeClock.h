#pragma once
// LifeClock: the rules of life recovery, as plain functions of the life count, the record's
// "life_time" and the time.
//
// One life comes back every hour, counted from "life_time", up to five. The screens' life tick,
// the return from the background and the local notification for the moment all lives are back
// all ask these rules, so the three never disagree about when a life is due. Nothing here
// touches the player record or the clock; BaseLayer feeds them and applies what they return.

#include <cstdint>
#include <functional>
#include <optional>

class LifeClock {
public:
    static constexpr int32_t kMaxLives = 5;
    static constexpr int32_t kRecoverySeconds = 3600;
    // What the countdown notice carries while lives are full.
    static constexpr int32_t kFullCountdown = -100;
    // A life notification must fire within these local hours, both included.
    static constexpr int kQuietEndHour = 8;
    static constexpr int kQuietStartHour = 22;

    // now - lifeTime, clamped to the 32-bit range the screens count in.
    static int32_t secondsSince(int32_t lifeTime, int64_t now);

    // What one tick does with its counter once it has counted the second.
    struct TickStep {
        bool credit = false;   // one life is due
        int32_t elapsed = 0;   // the counter afterwards
        int32_t lifeTime = 0;  // with a credit: the "life_time" the counter now runs from
    };
    // A counter past the hour gives one life and keeps what is over the hour, and "life_time"
    // moves so that now - lifeTime is that remainder: the next screen, or the next start of
    // the game, goes on from the same point instead of starting the hour again.
    static TickStep tickCredit(int32_t elapsed, int64_t now);

    // What coming back from the background credits.
    struct ForegroundCredit {
        int32_t lives = 0;     // lives to add; 0 leaves the record alone
        int32_t lifeTime = 0;  // the new "life_time" (the old one when nothing is credited)
    };
    // Whole hours since lifeTime, up to the maximum. Crediting them restarts the clock at now
    // (the part of an hour already passed is dropped); more hours than are needed fill the
    // lives and leave lifeTime as it was (it means nothing while lives are full).
    static ForegroundCredit foregroundCredit(int32_t lives, int32_t lifeTime, int64_t now);

    // The local hour (0-23) at a Unix time (the game passes engine::Clock::localHourAt).
    using LocalHourAt = std::function<int(int64_t unixSeconds)>;
    // Seconds from now until every life is back, moved out of the night: a fire time before
    // 8:00 or after 22:59 local time is pushed by whole hours into the morning, plus the
    // delay's own seconds past the minute. Time since lifeTime beyond an hour counts as none.
    // Empty when lives are already full (nothing to announce).
    static std::optional<int32_t> notificationDelay(int32_t lives, int32_t lifeTime, int64_t now,
                                                    const LocalHourAt& localHourAt);
};
