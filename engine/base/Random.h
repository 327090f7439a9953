#pragma once
// Random: the one seedable random generator that every random draw of the game uses.
//
// The generator is the standard Mersenne Twister, whose output sequence the C++ standard fixes,
// and the mapping to ranges is our own, so a seed gives the same draws on every machine.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static Random& shared();

    void seed(uint32_t s);
    uint32_t getSeed() const { return seed_; }

    uint32_t nextU32() { return static_cast<uint32_t>(gen_()); }
    // Uniform integer in [lo, hi], both ends included; lo when hi < lo.
    int32_t nextInt(int32_t lo, int32_t hi);
    // Uniform in [0, 1).
    double nextDouble();
    float nextFloat() { return static_cast<float>(nextDouble()); }
    // Uniform in [-1, 1), the spread most effects ask for.
    float nextMinus1To1() { return static_cast<float>(nextDouble() * 2.0 - 1.0); }

private:
    std::mt19937 gen_{5489u};
    uint32_t seed_ = 5489u;
};

}  // namespace engine
