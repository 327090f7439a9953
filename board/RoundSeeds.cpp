#include "board/RoundSeeds.h"

namespace board {

namespace {
uint32_t runSeed = 5489u;
uint32_t dealt = 0;
}  // namespace

void RoundSeeds::start(uint32_t seed) {
    runSeed = seed;
    dealt = 0;
}

uint32_t RoundSeeds::next() {
    // Steps of the golden ratio keep later seeds far from each other and from the first.
    return runSeed + 0x9E3779B9u * dealt++;
}

}  // namespace board
