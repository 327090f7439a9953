#pragma once
// Solver: plays a level's round with the round model itself, placing each piece by a search
// over its placements (turns and columns), and writes the moves in the play screen's move
// vocabulary: T turn, L / R one column, D drop, and I1..I10 for a press on that item's button,
// which turns the piece into the item's gem (the moves after it steer the gem). The same seed and
// moves replay the round on the play screen move for move, since the screen's gestures call the
// same round operations (MoveScript turns a list with items into the program's script).
//
// A placement is an item or a number of turns, then a shift, then the drop; the pieces a round
// deals depend only on its generator, which each copy of the round carries, so the search sees
// the pieces the seed deals, and what the random gems (shuffle, swap, meteor) will do.
//
// The search keeps the `beam` best rounds after each piece, ranked by target progress and the
// board's shape; a beam of one is the greedy player. Items are spent only from the counts it
// is given. The rounds that have spent one are ranked in a beam of their own, a quarter as
// wide, so the search with items wins every round the search without them wins; among
// them each item spent costs a little rating, so the round with more items left stays.

#include <cstdint>
#include <string>
#include <vector>

#include "board/Round.h"
#include "tools/bot/BotLevels.h"

namespace bot {

// One way to place the current piece, and the round after it has settled.
struct Placement {
    std::string moves;  // e.g. "T,L,L,D", or "I3,R,D" with item 3
    board::Round after;
};

// Every distinct placement of the round's current piece; empty when there is no piece in play
// or the round is over. `evaluated` grows by the number of placements settled.
std::vector<Placement> placementsOf(const board::Round& round, uint64_t* evaluated = nullptr);
// Every column the gem of item `item` (1..10) can be dropped in instead of the current piece;
// empty when the round refuses a gem now (Round::canUseGem) or for another id.
std::vector<Placement> gemPlacementsOf(const board::Round& round, int item,
                                       uint64_t* evaluated = nullptr);

// How near the round is to winning; higher is better. `start` is the round as it began.
double rateRound(const board::Round& round, const board::Round& start);

struct SolveOptions {
    int beam = 128;
    // Pieces the search may play; 0 takes the level's budget.
    int maxPieces = 0;
    // How many of each item (by id) the search may spend; none by default.
    ItemCounts items{};
};

struct SolveResult {
    bool won = false;
    std::string moves;  // comma-separated, the whole round
    int pieces = 0;
    int score = 0;
    // The goals still open in the best round reached, e.g. "score 120 of 300 left".
    std::vector<std::string> openTargets;
    uint64_t evaluated = 0;
    int itemsUsed = 0;
};

SolveResult solve(const BotLevel& level, uint32_t seed, const SolveOptions& options = {});

// A target type's name for reports.
const char* targetName(int type);

}  // namespace bot
