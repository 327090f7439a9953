// The round without a screen: drops played and settled per second on random boards, the speed
// a bot or a solver gets (target: at least 200,000 a second on one core).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "board/Round.h"

namespace {

// Boards a round may reach: columns of random heights of the lower kinds, a few special
// stones and locks among them.
std::vector<board::Round> startingRounds(int count) {
    std::vector<board::Round> rounds;
    uint32_t x = 12345u;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    for (int i = 0; i < count; ++i) {
        board::RoundSetup setup;
        setup.seed = static_cast<uint32_t>(i) + 1;
        board::Round round(setup);
        round.start();
        for (int c = 0; c < board::kColumns; ++c) {
            const int height = static_cast<int>(next() % 5);
            for (int r = 0; r < height; ++r) {
                board::StoneState s;
                s.type = 1 + static_cast<int>(next() % 5);
                s.compineStyle = next() % 8 == 0 ? 1 + static_cast<int>(next() % 10) : 0;
                s.levelStone = next() % 10 == 0 ? 1 : 0;
                round.setStone(r, c, s);
            }
        }
        rounds.push_back(round);
    }
    return rounds;
}

void BM_RoundDropsSettled(benchmark::State& state) {
    const std::vector<board::Round> starts = startingRounds(64);
    size_t nextStart = 0;
    board::Round round = starts[0];
    uint32_t x = 99u;
    int64_t drops = 0, points = 0;
    int dropsThisRound = 0;
    for (auto _ : state) {
        if (round.isRoundOver() || dropsThisRound >= 60) {
            points += round.getScore();
            round = starts[++nextStart % starts.size()];
            dropsThisRound = 0;
        }
        x = x * 1664525u + 1013904223u;
        const uint32_t move = x >> 16;
        if (move & 1) round.swapStone();
        const int shift = static_cast<int>((move >> 1) % 7) - 3;
        for (int i = 0; i < (shift < 0 ? -shift : shift); ++i) {
            round.moveTwoStone(shift < 0 ? kMoveLeft : kMoveRight);
        }
        round.moveDownStone();
        round.settle();
        ++drops;
        ++dropsThisRound;
    }
    state.counters["drops"] =
        benchmark::Counter(static_cast<double>(drops), benchmark::Counter::kIsRate);
    // Points per drop: the boards really merge (a round that only piled stones would be faster).
    state.counters["points/drop"] = static_cast<double>(points) / static_cast<double>(drops);
}
BENCHMARK(BM_RoundDropsSettled);

void BM_RoundCopy(benchmark::State& state) {
    // What a search pays for each position it tries.
    const std::vector<board::Round> starts = startingRounds(1);
    for (auto _ : state) {
        board::Round copy = starts[0];
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_RoundCopy);

}  // namespace
