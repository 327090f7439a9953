// Gems in the round: when a gem may replace the piece, what each of the ten gems does to a
// stored board in its landing step (cell by cell), and how the turn goes on after it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Round.h"
#include "tests/board/RoundEventsOf.h"

using board::Cell;
using board::Round;
using board::RoundEvents;
using board::SettleStep;
using board::SettleWait;
using board::StoneState;
using roundtest::eventsOf;

namespace {

using Rows = std::vector<std::string>;

// Tests gems on a Round by itself, with boards written and compared as rows of text. roundOn
// builds the board from such rows, dropGem takes a gem and drops it so that only its landing step
// is pending, one advance carries out that step, and rowsOf turns the result back into rows.
// Digits and the letters a to c stand for 1 to 12, and any other character reads as 0, an empty
// cell or no lock. Random draws follow the seed in the setup, so a case repeats exactly.
int valueOf(char ch) {
    if (ch >= '1' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'c') return 10 + (ch - 'a');
    return 0;
}

// A started round holding a pair, on rows written top first; `locks` has the same shape.
Round roundOn(const Rows& kinds, const Rows& locks = {}, uint32_t seed = 7) {
    board::RoundSetup setup;
    setup.seed = seed;
    Round round(setup);
    round.start();
    round.loadMatrix();
    // Row 0 is the bottom of the board while the text starts at the top, so line i goes to row top
    // - i: of three lines, the first lands in row 2.
    const int top = static_cast<int>(kinds.size()) - 1;
    for (int i = 0; i <= top; ++i) {
        for (int c = 0; c < Round::columns; ++c) {
            StoneState s;
            s.type = valueOf(kinds[i][c]);
            // An empty cell is skipped before its lock is read, so a lock written over an empty
            // cell has no effect.
            if (s.empty()) continue;
            // A shorter or missing lock list leaves the remaining rows unlocked.
            if (i < static_cast<int>(locks.size())) s.levelStone = valueOf(locks[i][c]);
            round.setStone(top - i, c, s);
        }
    }
    // Dealt last, so that each test begins with the pair 1 and 2 whatever the seed would have
    // given.
    round.dealPiece({1, 2});
    return round;
}

// The lowest `height` rows, top first: kinds (a gem shows as '*'), or lock levels.
Rows rowsOf(const Round& round, size_t height, bool locks = false) {
    Rows out;
    for (int row = static_cast<int>(height) - 1; row >= 0; --row) {
        std::string line;
        for (int c = 0; c < Round::columns; ++c) {
            const StoneState& s = round.at(row, c);
            const int v = locks ? s.levelStone : s.type;
            // The order of the tests matters: a gem is asked for before its number is used, since
            // it would otherwise print like a stone of that kind. When locks are read, an unlocked
            // stone has the value 0 and prints as '.', just like an empty cell.
            line += s.empty() ? '.' : s.isGem ? '*' : v == 0 ? '.' : "0123456789abc"[v];
        }
        out.push_back(line);
    }
    return out;
}

Rows noLocks(size_t height) {
    return Rows(height, "......");
}

// Takes gem `gem`, moves it to `column` and drops it; the landing step is still pending.
void dropGem(Round& round, int gem, int column) {
    // No events means that the gem was refused. A failed ASSERT leaves only this helper, so the
    // calling test goes on.
    ASSERT_FALSE(round.useGem(gem).empty());
    // A gem starts in column 2, so at most one of these loops runs: column 5 takes three moves
    // right, column 0 two moves left.
    for (int c = 2; c < column; ++c) round.moveTwoStone(kMoveRight);
    for (int c = 2; c > column; --c) round.moveTwoStone(kMoveLeft);
    round.moveDownStone();
    ASSERT_EQ(round.pending().step, SettleStep::Land);
}

TEST(RoundGems, AGemReplacesThePieceOnlyWhileTheBoardWaitsForAMove) {
    struct Case {
        const char* what;
        void (*prepare)(Round&);
        int gem;
    };
    // The first four cases bring the round into a state that refuses gems; the last two leave it
    // waiting for a move and ask for numbers just outside 1 to 10.
    const Case cases[] = {
        {"the board settles", [](Round& r) { r.moveDownStone(); }, 1},
        {"a gem falls already", [](Round& r) { r.useGem(2); }, 1},
        {"the round is over", [](Round& r) { r.endRound(board::RoundOutcome::GameOver); }, 1},
        {"a tutorial runs", [](Round& r) { r.setTutorial(true, 3); }, 1},
        {"no such item", [](Round&) {}, 0},
        {"no such item above", [](Round&) {}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Round round = roundOn({"1....."});
        c.prepare(round);
        // Copied after the preparation, which may itself change the piece, as taking gem 2 does.
        const Round::Piece before = round.controlStones();
        EXPECT_TRUE(round.useGem(c.gem).empty());
        EXPECT_EQ(round.controlStones(), before);
    }
}

TEST(RoundGems, TheGemStartsUnturnedInColumnTwoAndLeavesThePreview) {
    Round round = roundOn({"1....."});
    // The pair is turned and moved first, so the gem's unturned start in column 2 cannot be a
    // leftover of the pair's position.
    round.swapStone();
    round.moveTwoStone(kMoveRight);
    const Round::Preview preview = round.nextStones();
    const RoundEvents events = round.useGem(6);
    EXPECT_EQ(eventsOf<board::PieceMade>(events).size(), 1u);
    EXPECT_TRUE(eventsOf<board::PreviewDrawn>(events).empty());
    ASSERT_EQ(round.controlStones().size(), 1u);
    EXPECT_EQ(round.controlStones()[0], (board::PieceStone{0, 6, 1, 2, true, true}));
    EXPECT_EQ(round.rotateState(), 0);
    // The gem takes the place of the falling pair only; the pieces waiting in the preview stay in
    // line.
    EXPECT_EQ(round.nextStones(), preview);
    round.swapStone();  // a gem does not turn
    EXPECT_EQ(round.controlStones()[0].column, 2);
}

// Each gem on a stored board: the board right after its landing step, before gravity closes
// the gaps it made. Locked stones lose one lock level instead of leaving.
TEST(RoundGems, EachGemActsOnTheBoardWhereItLands) {
    // An empty locksAfter means that no lock is left anywhere, which the loop below turns into
    // rows of dots.
    struct Case {
        const char* what;
        int gem, column;
        Rows kinds, locks, kindsAfter, locksAfter;
    };
    // The gem comes to rest on top of its column. For gem 10 in column 2 that is row 1, so its
    // diagonals hold 4 and 5 above and 2 and 2 below; three leave, and the lower left one only
    // drops from lock 2 to lock 1. Gaps stay open because gravity has not run yet. In the gem 4
    // case the stones are all of kind 1, so no shuffle can change the rows. The six picks of gem 5
    // cover five stones and the gem itself.
    const Case cases[] = {
        {"1: the stone below goes",
         1,
         0,
         {"......", "3.....", "12...."},
         {},
         {"......", "......", "12...."},
         {}},
        {"1: a lock-2 stone below keeps one lock",
         1,
         0,
         {"......", "3.....", "12...."},
         {"......", "2.....", "......"},
         {"......", "3.....", "12...."},
         {"......", "1.....", "......"}},
        {"1: an empty column, nothing below",
         1,
         5,
         {"......", "3.....", "12...."},
         {},
         {"......", "3.....", "12...."},
         {}},
        {"2: the gem's whole row",
         2,
         1,
         {"4.5...", "3.45..", "121212"},
         {"......", "..1...", "......"},
         {"4.5...", "..4...", "121212"},
         {}},
        {"3: the gem's whole column",
         3,
         2,
         {"......", "..5...", "..4...", "121212"},
         {"......", "......", "..2...", "......"},
         {"......", "......", "..4...", "12.212"},
         {"......", "......", "..1...", "......"}},
        {"4: the gem leaves, the stones are shuffled",
         4,
         2,
         {"......", "1.....", "11.1.."},
         {},
         {"......", "1.....", "11.1.."},
         {}},
        {"5: six picks among six stones take them all",
         5,
         0,
         {"......", "2.....", "1.3.45"},
         {"......", "......", "..2..."},
         {"......", "......", "..3..."},
         {"......", "......", "..1..."}},
        {"6: every stone of the kind below",
         6,
         0,
         {"......", "2..2..", "12.2.2"},
         {"......", "......", "...1.."},
         {"......", "......", "1..2.."},
         {}},
        {"6: nothing below, nothing happens",
         6,
         2,
         {"......", "2.....", "12.2.."},
         {},
         {"......", "2.....", "12.2.."},
         {}},
        {"8: without a stone below it only leaves",
         8,
         2,
         {"......", "3.....", "12...."},
         {},
         {"......", "3.....", "12...."},
         {}},
        {"9: a copy of the stone below, lock and all",
         9,
         0,
         {"......", "5.....", "12...."},
         {"......", "1.....", "......"},
         {"5.....", "5.....", "12...."},
         {"1.....", "1.....", "......"}},
        {"9: nothing below, nothing copied",
         9,
         2,
         {"......", "5.....", "12...."},
         {},
         {"......", "5.....", "12...."},
         {}},
        {"10: its own cell and the four diagonals",
         10,
         2,
         {"......", "34.5..", "12.67.", "121212"},
         {"......", "......", "......", ".2...."},
         {"......", "3.....", "12.67.", "121.12"},
         {"......", "......", "......", ".1...."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Round round = roundOn(c.kinds, c.locks);
        dropGem(round, c.gem, c.column);
        // Runs the landing step alone; calling settle here would let gravity and matching change
        // the rows before they are compared.
        const RoundEvents events = round.advance();
        const size_t h = c.kinds.size();
        EXPECT_EQ(rowsOf(round, h), c.kindsAfter);
        EXPECT_EQ(rowsOf(round, h, true), c.locksAfter.empty() ? noLocks(h) : c.locksAfter);
        ASSERT_EQ(eventsOf<board::GemActed>(events).size(), 1u);
        EXPECT_EQ(eventsOf<board::GemActed>(events)[0].gem, c.gem);
        // No points and no chain step; matching resumes after the gem's wait.
        EXPECT_TRUE(eventsOf<board::PointsScored>(events).empty());
        EXPECT_EQ(round.getScore(), 0);
        EXPECT_EQ(round.chainCount(), 0);
        EXPECT_EQ(round.pending().step, SettleStep::Gravity);
        EXPECT_EQ(round.pending().wait, SettleWait::AfterGem);
    }
}

TEST(RoundGems, GemSevenSwapsTheStoneBelowWithARandomStoneTheGemIncluded) {
    // Column 0 holds 1 under the gem; the board's stones, row by row: 1 2 3 4, then the gem.
    bool sawGemPicked = false, sawStonePicked = false;
    // Many seeds are needed because each gives one pick; the two flags checked after the loop
    // prove that both interesting outcomes really occurred.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Round round = roundOn({"......", "1234.."}, {}, seed);
        dropGem(round, 7, 0);
        // The pick is the round's next draw, so a copy of the round tells it.
        Round oracle = round;
        // Five candidates, the four stones and the gem, numbered along the rows from the bottom
        // left: 0 is the stone below the gem, 4 the gem.
        const int pick = oracle.randomNumber() % 5;
        round.advance();
        Rows expected = {"......", "1234.."};
        if (pick == 4) {
            sawGemPicked = true;  // the gem went down and is gone; 1 waits above the hole
            expected = {"1.....", ".234.."};
        } else if (pick > 0) {
            sawStonePicked = true;
            // A pick of 2 turns 1234 into 3214. A pick of 0 swaps the stone with itself and leaves
            // the expected rows as they are.
            std::swap(expected[1][0], expected[1][static_cast<size_t>(pick)]);
        }
        EXPECT_EQ(rowsOf(round, 2), expected);
    }
    EXPECT_TRUE(sawGemPicked);
    EXPECT_TRUE(sawStonePicked);
}

TEST(RoundGems, GemEightOnAStoneDealsAPairOfItsKindAndEndsTheTurn) {
    Round round = roundOn({"......", "6.....", "12...."}, {"......", "1.....", "......"});
    const Round::Preview preview = round.nextStones();
    dropGem(round, 8, 0);
    const RoundEvents events = round.advance();
    // The locked 6 below is only read for its kind; neither it nor its lock is used up.
    EXPECT_EQ(rowsOf(round, 3), (Rows{"......", "6.....", "12...."}));
    EXPECT_EQ(eventsOf<board::GemRemoved>(events).size(), 1u);
    EXPECT_EQ(eventsOf<board::PieceMade>(events).size(), 1u);
    // Both stones have kind 6, the kind under the gem, and stand in columns 2 and 3 as an unturned
    // pair.
    Round::Piece pair;
    pair.push_back(board::PieceStone{0, 6, 1, 2, true, false});
    pair.push_back(board::PieceStone{1, 6, 1, 3, true, false});
    EXPECT_EQ(round.controlStones(), pair);
    EXPECT_EQ(round.rotateState(), 0);
    EXPECT_EQ(round.nextStones(), preview);
    // No gravity step follows: the new pair is in play as soon as the landing step ends.
    EXPECT_FALSE(round.isBusy());
    EXPECT_FALSE(round.isSettling());
}

TEST(RoundGems, GemNinesCopyOfALockedStoneCompletesAGroupInTheFollowingSettling) {
    Round round = roundOn({"55...."}, {"1....."});
    dropGem(round, 9, 0);
    round.advance();
    EXPECT_EQ(rowsOf(round, 2), (Rows{"5.....", "55...."}));
    // The copy took the lock along, so both stones in column 0 now have lock 1.
    EXPECT_EQ(rowsOf(round, 2, true), (Rows{"1.....", "1....."}));
    const RoundEvents settling = roundtest::settleKeepingEvents(round);
    const auto groups = eventsOf<board::GroupCombined>(settling);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].kind, 5);
    // The copy, the stone under it and its right neighbour make three 5s that touch, and the two
    // locked ones count towards the group.
    EXPECT_EQ(groups[0].size, 3);
    EXPECT_FALSE(round.isBusy());
    EXPECT_EQ(round.controlStones().size(), 2u);
}

TEST(RoundGems, AfterAGemInAnEmptyColumnTheNextPieceFollows) {
    Round round = roundOn({"......", "3.....", "12...."});
    dropGem(round, 1, 5);
    // Runs all remaining steps, so the checks see the board with the turn finished.
    round.settle();
    EXPECT_EQ(rowsOf(round, 3), (Rows{"......", "3.....", "12...."}));
    EXPECT_FALSE(round.isBusy());
    // Two stones and no gem: the ordinary pair follows, although the gem had nothing to act on.
    ASSERT_EQ(round.controlStones().size(), 2u);
    EXPECT_FALSE(round.controlStones()[0].isGem);
    EXPECT_EQ(round.getScore(), 0);
}

}  // namespace
