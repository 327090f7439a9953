#pragma once
// Solver: plays a level's round with the round model itself, placing each piece by a search
// over its placements (turns and columns), and writes the moves in the play screen's move
// vocabulary: T turn, L / R one column, D drop. The same seed and moves replay the round on the
// play screen move for move, since the screen's gestures call the same round operations.
//
// A placement is a number of turns, then a shift, then the drop; the pieces a round deals
// depend only on its generator, which each copy of the round carries, so the search sees the
// pieces the seed deals. Items (gems) are not used.
//
// The search keeps the `beam` best rounds after each piece, ranked by target progress and the
// board's shape; a beam of one is the greedy player.

#include <cstdint>
#include <string>
#include <vector>

#include "board/Round.h"
#include "tools/bot/BotLevels.h"

namespace bot {

// One way to place the current piece, and the round after it has settled.
struct Placement {
    std::string moves;  // e.g. "T,L,L,D"
    board::Round after;
};

// Every distinct placement of the round's current piece; empty when there is no piece in play
// or the round is over. `evaluated` grows by the number of placements settled.
std::vector<Placement> placementsOf(const board::Round& round, uint64_t* evaluated = nullptr);

// How near the round is to winning; higher is better. `start` is the round as it began.
double rateRound(const board::Round& round, const board::Round& start);

struct SolveOptions {
    int beam = 128;
    // Pieces the search may play; 0 takes the level's budget.
    int maxPieces = 0;
};

struct SolveResult {
    bool won = false;
    std::string moves;  // comma-separated, the whole round
    int pieces = 0;
    int score = 0;
    // The goals still open in the best round reached, e.g. "score 120 of 300 left".
    std::vector<std::string> openTargets;
    uint64_t evaluated = 0;
};

SolveResult solve(const BotLevel& level, uint32_t seed, const SolveOptions& options = {});

// A target type's name for reports.
const char* targetName(int type);

}  // namespace bot
