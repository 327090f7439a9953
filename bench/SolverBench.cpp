// The bot's search: placements tried per second on one core (each one the piece turned, moved,
// dropped and settled on a copy of the round, then rated), on rounds the campaign reaches, and
// a whole search of a level (target: at least 100,000 placements a second per core).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/bot/BotLevels.h"
#include "tools/bot/Solver.h"

namespace {

const bot::BotLevels* shippedLevels() {
    static const std::optional<bot::BotLevels> levels = [] {
        std::string error;
        return bot::BotLevels::load(TARNWICK_CONTENT_DIR "/encrypted/", error);
    }();
    return levels ? &*levels : nullptr;
}

// Rounds of the first campaign levels a few pieces in, as the search meets them.
std::vector<board::Round> midRounds() {
    std::vector<board::Round> rounds;
    const bot::BotLevels* levels = shippedLevels();
    if (!levels) return rounds;
    for (const auto& level : levels->all()) {
        if (level.kind != bot::LevelKind::Campaign || level.id > 30) continue;
        board::Round round = level.startRound(7);
        for (int piece = 0; piece < 4 && !round.isRoundOver(); ++piece) {
            rounds.push_back(round);
            auto options = bot::placementsOf(round);
            if (options.empty()) break;
            round = options[options.size() / 2].after;
        }
    }
    return rounds;
}

void BM_SolverPlacements(benchmark::State& state) {
    const std::vector<board::Round> rounds = midRounds();
    if (rounds.empty()) {
        state.SkipWithError("no shipped levels (build the content)");
        return;
    }
    uint64_t evaluated = 0;
    size_t next = 0;
    double sum = 0;
    for (auto _ : state) {
        const board::Round& round = rounds[next++ % rounds.size()];
        for (const auto& p : bot::placementsOf(round, &evaluated))
            sum += bot::rateRound(p.after, round);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(evaluated));
    state.SetLabel("placements");
}
BENCHMARK(BM_SolverPlacements);

void BM_SolveLevel(benchmark::State& state) {
    const bot::BotLevels* levels = shippedLevels();
    const bot::BotLevel* level = levels ? levels->find(bot::LevelKind::Campaign, 15) : nullptr;
    if (!level) {
        state.SkipWithError("no campaign level 15 (build the content)");
        return;
    }
    uint64_t evaluated = 0;
    for (auto _ : state) {
        const bot::SolveResult r = bot::solve(*level, 7);
        evaluated += r.evaluated;
        benchmark::DoNotOptimize(r.won);
    }
    state.SetItemsProcessed(static_cast<int64_t>(evaluated));
    state.SetLabel("placements, campaign 15 seed 7");
}
BENCHMARK(BM_SolveLevel)->Unit(benchmark::kMillisecond);

}  // namespace
