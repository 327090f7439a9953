/*
 * Derives masking offsets from the wall clock; both factories test their argument first, since
 * dividing by zero is undefined in C++.
 */
#include "data/MaskingOffset.h"

#include "engine/base/Clock.h"

MaskingOffset MaskingOffset::fromClock(int32_t divisor) {
    if (divisor <= 0) return MaskingOffset();
    return MaskingOffset(static_cast<int32_t>(engine::Clock::now() / divisor));
}

MaskingOffset MaskingOffset::fromClockModulo(int32_t modulus) {
    if (modulus <= 0) return MaskingOffset();
    return MaskingOffset(static_cast<int32_t>(engine::Clock::now() % modulus));
}
