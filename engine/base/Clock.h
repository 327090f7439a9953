#pragma once
// Clock: the one wall clock of the game (Unix seconds and the local hour).
//
// Game code asks Clock::now() / Clock::localHour() and never the system directly, so tests can
// install a FixedClock and move it by hand, and scripted runs a GameTimeClock that the loops move
// with game time.

#include <cmath>
#include <cstdint>
#include <memory>

namespace engine {

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual int64_t unixSeconds() const = 0;
    // The local hour (0-23) at any Unix time, in this clock's zone; localHour() is that of now.
    virtual int localHourAt(int64_t unixSeconds) const = 0;
    int localHour() const { return localHourAt(unixSeconds()); }
    // The loops report each frame's game time here; only clocks that follow game time move.
    virtual void gameTimePassed(double /*seconds*/) {}
};

class SystemClock : public WallClock {
public:
    int64_t unixSeconds() const override;
    int localHourAt(int64_t unixSeconds) const override;
};

// A clock that only moves when told to. The local hour follows a fixed offset from UTC.
class FixedClock : public WallClock {
public:
    explicit FixedClock(int64_t unixSeconds = 1767268800 /* 2026-01-01 12:00 UTC */,
                        int utcOffsetSeconds = 0)
        : start_(unixSeconds), offset_(utcOffsetSeconds) {}

    // Frame steps of 1/60 s do not add up exactly; a hair short of a second counts as one.
    int64_t unixSeconds() const override {
        return start_ + static_cast<int64_t>(std::floor(elapsed_ + 1e-6));
    }
    int localHourAt(int64_t unixSeconds) const override;

    void set(int64_t unixSeconds) {
        start_ = unixSeconds;
        elapsed_ = 0;
    }
    // Fractions accumulate, so many 1/60 s steps add up to whole seconds. They are kept apart
    // from the start: added to a Unix time itself they would round away.
    void advance(double seconds) { elapsed_ += seconds; }

private:
    int64_t start_;
    double elapsed_ = 0;
    int offset_;
};

// A clock that starts at a given time and then moves with game time, so a headless run of a
// minute of play moves it a minute however fast it ran. jump() moves it at once (a stay in the
// background). The local hour is that of the system's time zone at the clock's time.
class GameTimeClock : public WallClock {
public:
    explicit GameTimeClock(int64_t startUnixSeconds) : start_(startUnixSeconds) {}

    // As FixedClock: a hair short of a whole second counts as one.
    int64_t unixSeconds() const override {
        return start_ + static_cast<int64_t>(std::floor(elapsed_ + 1e-6));
    }
    int localHourAt(int64_t unixSeconds) const override;
    void gameTimePassed(double seconds) override { elapsed_ += seconds; }
    void jump(double seconds) { elapsed_ += seconds; }

private:
    int64_t start_;
    double elapsed_ = 0;
};

class Clock {
public:
    static int64_t now();
    static int localHour();
    // The local hour at another time (when an alarm set now will ring, say).
    static int localHourAt(int64_t unixSeconds);
    // Forwards a frame's game time to the installed clock (WallClock::gameTimePassed).
    static void gameTimePassed(double seconds);
    // Replaces the wall clock; null puts the system clock back.
    static void install(std::shared_ptr<WallClock> clock);
    static WallClock& current();
};

}  // namespace engine
