#pragma once
// MaskingOffset: the per-object number added to every protected number the object owns, so that
// the same value looks different in memory in every object and every run.
//
// Drawn once, when the owner is created, from the game's wall clock; it lives only in memory and
// is never saved. The arithmetic wraps around (as unsigned 32-bit numbers do), so every value,
// INT32_MAX included, comes back exactly.

#include <cstdint>

class MaskingOffset {
public:
    explicit MaskingOffset(int32_t offset = 0) : offset_(offset) {}

    // Current Unix seconds / divisor, truncating (each owner class has its own divisor). A
    // divisor of 0 or less gives the offset 0.
    static MaskingOffset fromClock(int32_t divisor);
    // Current Unix seconds modulo `modulus` (the puzzles' unlock price uses 234).
    static MaskingOffset fromClockModulo(int32_t modulus);

    int32_t value() const { return offset_; }
    // value + offset, and back.
    int32_t mask(int32_t value) const { return wrap(bits(value) + bits(offset_)); }
    int32_t unmask(int32_t stored) const { return wrap(bits(stored) - bits(offset_)); }

private:
    static uint32_t bits(int32_t v) { return static_cast<uint32_t>(v); }
    static int32_t wrap(uint32_t v) { return static_cast<int32_t>(v); }

    int32_t offset_;
};
