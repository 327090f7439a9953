#pragma once
// BotRuns: many seeded rounds of the solver: one level's clear rate (play) and the balance
// table of every level (report), spread over the machine's cores.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bot/BotLevels.h"
#include "tools/bot/Solver.h"

namespace bot {

struct Strategy {
    std::string name;  // "greedy" or "search"
    int beam = 1;
};
// "greedy" (one placement ahead) or "search" (the beam); false for another name.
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

// Runs every (level, strategy, seed) on `threads` threads (0: every core).
std::vector<LevelStats> runAll(const std::vector<const BotLevel*>& levels,
                               const std::vector<Strategy>& strategies,
                               const std::vector<uint32_t>& seeds, unsigned threads);

// The balance table: markdown for the repository, CSV for sheets.
std::string balanceMarkdown(const std::vector<LevelStats>& stats,
                            const std::vector<Strategy>& strategies,
                            const std::vector<uint32_t>& seeds, double seconds, unsigned threads);
std::string balanceCsv(const std::vector<LevelStats>& stats);

}  // namespace bot
