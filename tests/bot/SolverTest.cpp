// The bot against the round model and the shipped levels: its placements are exactly what
// their moves do to the round, its winning move lists win when played move by move, and the
// balance runs give the same answers on any number of threads.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "tools/bot/BotLevels.h"
#include "tools/bot/BotRuns.h"
#include "tools/bot/Solver.h"

namespace {

using bot::BotLevels;
using bot::LevelKind;

// Plays "T,L,R,D" moves on the round the way the play screen's gestures do, settling each drop.
void playMoves(board::Round& round, const std::string& moves) {
    std::istringstream in(moves);
    std::string move;
    while (std::getline(in, move, ',')) {
        if (move == "T") round.swapStone();
        if (move == "L") round.moveTwoStone(kMoveLeft);
        if (move == "R") round.moveTwoStone(kMoveRight);
        if (move == "D") {
            round.moveDownStone();
            round.settle();
        }
    }
}

class ShippedLevels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        auto loaded = BotLevels::load(TARNWICK_SHIPPED_MODELS_DIR, error);
        ASSERT_TRUE(loaded) << error;
        levels_ = new BotLevels(std::move(*loaded));
    }
    static void TearDownTestSuite() {
        delete levels_;
        levels_ = nullptr;
    }
    const bot::BotLevel& campaign(int id) const {
        const bot::BotLevel* l = levels_->find(LevelKind::Campaign, id);
        EXPECT_NE(l, nullptr) << "campaign level " << id;
        return *l;
    }
    static BotLevels* levels_;
};
BotLevels* ShippedLevels::levels_ = nullptr;

board::Round emptyRoundWith(std::vector<int> kinds) {
    board::Round round;
    round.start();
    round.dealPiece(kinds);
    return round;
}

// How many places each piece has on an empty board: a pair lies on 5 column pairs and stands
// in 6 columns, each both ways up unless its kinds are equal; a block sits square on 5 column
// pairs or as a diamond on 4 column triples.
TEST(PlacementsTest, EveryPlaceOncePlayingItsMovesGivesTheSameRound) {
    const struct {
        std::vector<int> kinds;
        size_t places;
    } cases[] = {{{1, 2}, 22}, {{2, 2}, 11}, {{1, 2, 1, 2}, 9}};
    for (const auto& c : cases) {
        const board::Round round = emptyRoundWith(c.kinds);
        uint64_t evaluated = 0;
        const auto placements = bot::placementsOf(round, &evaluated);
        EXPECT_EQ(placements.size(), c.places) << c.kinds.size() << " stones";
        EXPECT_EQ(evaluated, placements.size());
        std::set<std::string> moves;
        for (const auto& p : placements) {
            EXPECT_TRUE(moves.insert(p.moves).second) << "twice: " << p.moves;
            board::Round replayed = round;
            playMoves(replayed, p.moves);
            EXPECT_EQ(replayed.matrix(), p.after.matrix()) << p.moves;
            EXPECT_EQ(replayed.nextStones(), p.after.nextStones()) << p.moves;
        }
    }
}

TEST(PlacementsTest, NoneWithoutAPieceInPlay) {
    board::Round round = emptyRoundWith({1, 2});
    round.moveDownStone();  // settling: the piece has landed
    EXPECT_TRUE(bot::placementsOf(round).empty());
    round.endRound(board::RoundOutcome::GameOver);
    round.settle();
    EXPECT_TRUE(bot::placementsOf(round).empty());
}

TEST_F(ShippedLevels, WinningMovesWinMoveByMove) {
    for (int id : {1, 2, 6}) {
        for (uint32_t seed : {1u, 5u}) {
            const auto& level = campaign(id);
            const bot::SolveResult r = bot::solve(level, seed);
            ASSERT_TRUE(r.won) << level.label() << " seed " << seed;
            EXPECT_LE(r.pieces, level.pieceBudget);
            EXPECT_TRUE(r.openTargets.empty());
            board::Round round = level.startRound(seed);
            playMoves(round, r.moves);
            EXPECT_EQ(round.outcome(), board::RoundOutcome::MissionComplete) << r.moves;
            EXPECT_EQ(round.getScore(), r.score);
        }
    }
}

TEST_F(ShippedLevels, ABudgetTooSmallNamesTheOpenTarget) {
    // Level 1 asks for 300 points; one piece brings a few dozen at most.
    bot::SolveOptions options;
    options.maxPieces = 1;
    const bot::SolveResult r = bot::solve(campaign(1), 1, options);
    EXPECT_FALSE(r.won);
    ASSERT_EQ(r.openTargets.size(), 1u);
    EXPECT_EQ(r.openTargets.front().rfind("score: ", 0), 0u) << r.openTargets.front();
}

TEST_F(ShippedLevels, RunsAgreeOnAnyNumberOfThreads) {
    std::vector<bot::Strategy> strategies(2);
    ASSERT_TRUE(bot::strategyNamed("greedy", strategies[0]));
    ASSERT_TRUE(bot::strategyNamed("search", strategies[1]));
    bot::Strategy unknown;
    EXPECT_FALSE(bot::strategyNamed("random", unknown));
    const std::vector<const bot::BotLevel*> levels = {&campaign(1), &campaign(3)};
    const std::vector<uint32_t> seeds = {1, 2, 3};
    const auto one = bot::runAll(levels, strategies, seeds, 1);
    const auto four = bot::runAll(levels, strategies, seeds, 4);
    ASSERT_EQ(one.size(), 4u);
    ASSERT_EQ(four.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i) {
        ASSERT_EQ(one[i].results.size(), seeds.size());
        for (size_t k = 0; k < seeds.size(); ++k) {
            EXPECT_EQ(one[i].results[k].moves, four[i].results[k].moves);
            EXPECT_EQ(one[i].results[k].won, four[i].results[k].won);
        }
    }
    const std::string csv = bot::balanceCsv(one);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);
    EXPECT_EQ(csv.rfind("mode,level,name,strategy,", 0), 0u);
    const std::string md = bot::balanceMarkdown(one, strategies, seeds, 1.5, 4);
    EXPECT_NE(md.find("| campaign 1 |"), std::string::npos);
    EXPECT_NE(md.find("| campaign 3 |"), std::string::npos);
    EXPECT_NE(md.find("### Cleared by no strategy"), std::string::npos);
}

TEST(BotLevelsTest, AFolderWithoutModelsLoadsNothing) {
    std::string error;
    EXPECT_FALSE(BotLevels::load("/nonexistent/models/", error));
    EXPECT_NE(error.find("/nonexistent/models/"), std::string::npos);
}

}  // namespace
