// The bot against the round model and the shipped levels: its placements are exactly what
// their moves do to the round, its winning move lists win when played move by move, items are
// spent only as given, and the balance runs give the same answers on any number of threads.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "tools/bot/BotLevels.h"
#include "tools/bot/BotRuns.h"
#include "tools/bot/MoveScript.h"
#include "tools/bot/Solver.h"

namespace {

using bot::BotLevels;
using bot::LevelKind;

// Plays "T,L,R,D" moves on the round the way the play screen's gestures do, settling each drop;
// "I3" is a press on item 3's button.
void playMoves(board::Round& round, const std::string& moves) {
    std::istringstream in(moves);
    std::string move;
    while (std::getline(in, move, ',')) {
        if (move[0] == 'I') round.useGem(std::stoi(move.substr(1)));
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

// A gem drops in any of the six columns and does not turn; the round refuses a second one
// while a gem is in play.
TEST(PlacementsTest, AGemInEveryColumnOnlyWhileTheRoundTakesOne) {
    board::Round round = emptyRoundWith({1, 2});
    for (int row = 0; row < 3; ++row) round.createNewStone(3 + row, row, 4, row == 0 ? 1 : 0);
    for (int item : {1, 3, 9}) {
        const auto placements = bot::gemPlacementsOf(round, item);
        ASSERT_EQ(placements.size(), 6u) << "item " << item;
        std::set<std::string> moves;
        for (const auto& p : placements) {
            EXPECT_EQ(p.moves.rfind("I" + std::to_string(item) + ",", 0), 0u) << p.moves;
            EXPECT_EQ(p.moves.find('T'), std::string::npos) << p.moves;
            EXPECT_TRUE(moves.insert(p.moves).second) << "twice: " << p.moves;
            board::Round replayed = round;
            playMoves(replayed, p.moves);
            EXPECT_EQ(replayed.matrix(), p.after.matrix()) << p.moves;
        }
    }
    EXPECT_TRUE(bot::gemPlacementsOf(round, 0).empty());
    EXPECT_TRUE(bot::gemPlacementsOf(round, board::Round::kGemKinds + 1).empty());
    board::Round withGem = round;
    withGem.useGem(1);
    EXPECT_TRUE(bot::gemPlacementsOf(withGem, 2).empty());
}

// The new player's items on the campaign's bar: the bar's first four ids, with the counts of
// the new-player record; an item owned but off the bar cannot be pressed.
TEST_F(ShippedLevels, ItemsAreSpentOnlyWhereGivenAndNoMoreThanGiven) {
    const bot::ItemCounts bar = levels_->newPlayerItems();
    EXPECT_EQ(bar[1], 3);
    EXPECT_EQ(bar[2], 2);
    EXPECT_EQ(bar[3], 2);
    EXPECT_EQ(bar[9], 0);
    EXPECT_EQ(levels_->itemButton(3), "gem3");
    const bot::BotLevel* puzzle = levels_->find(LevelKind::Puzzle, 1);
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(bot::totalItems(levels_->itemsFor(*puzzle)), 0);

    // Greedy play loses this round on its pieces alone; two of the items win it.
    const auto& level = campaign(18);
    bot::SolveOptions options;
    options.beam = 1;
    EXPECT_FALSE(bot::solve(level, 3, options).won);
    bot::ItemCounts oneDrill{};
    oneDrill[3] = 1;
    for (const bot::ItemCounts& given : {levels_->itemsFor(level), oneDrill}) {
        options.items = given;
        const bot::SolveResult r = bot::solve(level, 3, options);
        std::istringstream in(r.moves);
        std::string move;
        bot::ItemCounts spent{};
        while (std::getline(in, move, ',')) {
            if (move[0] == 'I') ++spent[static_cast<size_t>(std::stoi(move.substr(1)))];
        }
        for (size_t id = 1; id < spent.size(); ++id) EXPECT_LE(spent[id], given[id]) << id;
        EXPECT_EQ(bot::totalItems(spent), r.itemsUsed);
        if (!r.won) continue;
        board::Round round = level.startRound(3);
        playMoves(round, r.moves);
        EXPECT_EQ(round.outcome(), board::RoundOutcome::MissionComplete) << r.moves;
    }
    options.items = levels_->itemsFor(level);
    EXPECT_TRUE(bot::solve(level, 3, options).won);
}

TEST(MoveScriptTest, MovesAndItemPressesBecomeScriptLines) {
    const auto button = [](int id) { return "gem" + std::to_string(id); };
    const struct {
        const char* moves;
        bool items;
        const char* script;
    } cases[] = {
        {"T,L,D", false, "move T\nmove L\nmove D\n"},
        {"R,D,I3,L,D", true, "move R\nmove D\ntap gem3\nmove L\nmove D\n"},
        {"I10,D", true, "tap gem10\nmove D\n"},
        {"I11,D", false, ""},  // no item 11
        {"I0,D", false, ""},
        {"T,X", false, ""},
        {"IX", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bot::usesItems(c.moves), c.items) << c.moves;
        EXPECT_EQ(bot::scriptOf(c.moves, button), c.script) << c.moves;
    }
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
