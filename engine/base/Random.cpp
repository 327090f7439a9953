/*
 * Turns raw 32-bit Mersenne Twister draws into integer ranges and fractions.
 */
#include "engine/base/Random.h"

namespace engine {

Random& Random::shared() {
    static Random instance;
    return instance;
}

void Random::seed(uint32_t s) {
    seed_ = s;
    gen_.seed(s);
}

int32_t Random::nextInt(int32_t lo, int32_t hi) {
    if (hi <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // Only the full int32 range has a span of 2^32, and there each draw already is one value.
    if (span > 0xFFFFFFFFull) return static_cast<int32_t>(static_cast<int64_t>(lo) + nextU32());
    // Rejection keeps every value equally likely.
    uint64_t limit = (0x100000000ull / span) * span;
    uint64_t r;
    // For a span of 6 the limit is 4294967292, so the four highest draws are repeated.
    do {
        r = nextU32();
    } while (r >= limit);
    return static_cast<int32_t>(static_cast<int64_t>(lo) + static_cast<int64_t>(r % span));
}

double Random::nextDouble() {
    // 53 random bits from two draws.
    uint64_t hi = nextU32() >> 5, lo = nextU32() >> 6;
    // The 27 high bits are shifted up by 2^26 and the sum divided by 2^53, so the result stays
    // below 1.
    return (static_cast<double>(hi) * 67108864.0 + static_cast<double>(lo)) / 9007199254740992.0;
}

}  // namespace engine
