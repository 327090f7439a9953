#pragma once
// Clock: the one wall clock of the game (Unix seconds and the local hour).
//
// Game code asks Clock::now() / Clock::localHour() and never the system directly, so tests and
// scripted runs can install a FixedClock and move it by hand.

#include <cmath>
#include <cstdint>
#include <memory>

namespace engine {

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual int64_t unixSeconds() const = 0;
    virtual int localHour() const = 0;
};

class SystemClock : public WallClock {
public:
    int64_t unixSeconds() const override;
    int localHour() const override;
};

// A clock that only moves when told to. The local hour follows a fixed offset from UTC.
class FixedClock : public WallClock {
public:
    explicit FixedClock(int64_t unixSeconds = 1767268800 /* 2026-01-01 12:00 UTC */,
                        int utcOffsetSeconds = 0)
        : seconds_(unixSeconds), offset_(utcOffsetSeconds) {}

    // Frame steps of 1/60 s do not add up exactly; a hair short of a second counts as one.
    int64_t unixSeconds() const override {
        return static_cast<int64_t>(std::floor(seconds_ + 1e-6));
    }
    int localHour() const override;

    void set(int64_t unixSeconds) { seconds_ = static_cast<double>(unixSeconds); }
    // Fractions accumulate, so many 1/60 s steps add up to whole seconds.
    void advance(double seconds) { seconds_ += seconds; }

private:
    double seconds_;
    int offset_;
};

class Clock {
public:
    static int64_t now();
    static int localHour();
    // Replaces the wall clock; null puts the system clock back.
    static void install(std::shared_ptr<WallClock> clock);
    static WallClock& current();
};

}  // namespace engine
