#pragma once
// BotRuns: many seeded rounds of the solver: one level's clear rate (play), the balance
// table of every level (report) and a winning move list for each level (solutions), spread
// over the machine's cores.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/bot/BotLevels.h"
#include "tools/bot/Solver.h"

namespace bot {

struct Strategy {
    std::string name;  // "greedy", "search" or "items"
    int beam = 1;
    // Spends the items it is given where the level has an item bar.
    bool items = false;
};
// "greedy" (one placement ahead), "search" (the beam) or "items" (the beam, with items);
// false for another name.
bool strategyNamed(const std::string& name, Strategy& out);

struct LevelStats {
    const BotLevel* level = nullptr;
    Strategy strategy;
    std::vector<uint32_t> seeds;
    std::vector<SolveResult> results;  // one per seed

    int wins() const;
    double clearRate() const;
    // Over the won rounds; 0 without one.
    double meanPiecesWon() const;
    int minScore() const;
    int medianScore() const;
    int maxScore() const;
    // The goal most often left open in the lost rounds; "" when every round was won.
    std::string usualOpenTarget() const;
};

// Runs every (level, strategy, seed) on `threads` threads (0: every core); a strategy with
// items spends `barItems` on the levels that have an item bar.
std::vector<LevelStats> runAll(const std::vector<const BotLevel*>& levels,
                               const std::vector<Strategy>& strategies,
                               const std::vector<uint32_t>& seeds, unsigned threads,
                               const ItemCounts& barItems = {});

// The balance table: markdown for the repository, CSV for sheets.
std::string balanceMarkdown(const std::vector<LevelStats>& stats,
                            const std::vector<Strategy>& strategies,
                            const std::vector<uint32_t>& seeds, double seconds, unsigned threads,
                            const ItemCounts& barItems = {});
std::string balanceCsv(const std::vector<LevelStats>& stats);

// The beams a widening search tries, narrowest first.
inline constexpr int kWideningBeams[] = {128, 512, 2048};

struct Attempt {
    SolveResult result;
    uint32_t seed = 0;
    int beam = 0;
};
// A level solved the way `solve` does it: for each beam of kWideningBeams (or only `beam` when it
// is above 0) and each seed, the search without items, then with `items` when there are any.
// The first win, or else the last try.
Attempt solveWidening(const BotLevel& level, const std::vector<uint32_t>& seeds,
                      const ItemCounts& items, int beam = 0);

// solveWidening for each level on `threads` threads (0: every core), in the levels' order;
// `seedsOf` and `itemsOf` give a level's seeds and items.
std::vector<Attempt> solveEach(const std::vector<const BotLevel*>& levels,
                               const std::function<std::vector<uint32_t>(const BotLevel&)>& seedsOf,
                               const std::function<ItemCounts(const BotLevel&)>& itemsOf,
                               unsigned threads);
// One line of a solutions file: "campaign 3 seed 2 moves T,L,D,...".
std::string solutionLine(const BotLevel& level, const Attempt& attempt);

}  // namespace bot
