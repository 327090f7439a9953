#pragma once
// RoundSeeds: where each new round's generator gets its seed. A run started with the seed N
// deals its first round from N itself and every later round (a replay, the next level) from
// the next seed of a fixed sequence, so a whole run repeats exactly from its one seed.

#include <cstdint>

namespace board {

class RoundSeeds {
public:
    static void start(uint32_t runSeed);
    static uint32_t next();
};

}  // namespace board
