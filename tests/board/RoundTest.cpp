/*
 * Plays rounds through their public calls and compares the board, score and emitted events with
 * what is expected. Boards are written as rows of text and moves as letters; small helpers turn
 * the text into stones and the stones back into text, so a case reads like the screen. A round is
 * started first, then given its board and piece, and a drop leaves work pending that has to be
 * settled before the next piece can move. Table tests cover turns and single drops, others step
 * through settling or compare event positions, and the last ones play long seeded rounds and check
 * what must hold after a drop. Seeds are fixed, so a failing round can be replayed.
 */
#include "board/Round.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/StoredBoard.h"
#include "tests/board/RoundEventsOf.h"

using board::Cell;
using board::PieceStone;
using board::Round;
using board::RoundEvent;
using board::RoundEvents;
using board::RoundOutcome;
using board::RoundSetup;
using board::SettleStep;
using board::SettleWait;
using board::StoneState;
using board::StoredBoard;

namespace {

using roundtest::eventsOf;
using roundtest::indicesOf;
using roundtest::settleKeepingEvents;

using Rows = std::vector<std::string>;

// '.' is empty, 1-9 the kinds (or lock levels, effect codes), a-c 10-12.
int valueOf(char ch) {
    // A character outside the two ranges, '.' included, reads as 0, the value of an empty cell.
    // 'b' gives 10 + 1 = 11.
    if (ch >= '1' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'c') return 10 + (ch - 'a');
    return 0;
}
// The inverse of valueOf for 1 to 12: 9 gives '9', 10 gives 'a' + 10 - 10 = 'a', 12 gives 'c'.
// Zero prints as '.', so a stone with no lock or no effect looks like an empty cell in those
// grids.
char charOf(int v) {
    if (v <= 0) return '.';
    return v <= 9 ? static_cast<char>('0' + v) : static_cast<char>('a' + v - 10);
}

// Lays rows written top first, as a player sees the board; `locks` and `effects`, when given,
// are grids of the same shape holding each stone's lock level and effect code.
void layBoard(Round& round, const Rows& kinds, const Rows& locks = {}, const Rows& effects = {}) {
    // Has to come before the loop, which writes occupied cells only; a '.' leaves in place
    // whatever loadMatrix put there.
    round.loadMatrix();
    const int top = static_cast<int>(kinds.size()) - 1;
    // A missing or short row reads as 0, which lets a case leave out its locks or effects
    // altogether.
    auto cellOf = [](const Rows& grid, int i, int c) {
        return i < static_cast<int>(grid.size()) && c < static_cast<int>(grid[i].size())
                   ? valueOf(grid[i][c])
                   : 0;
    };
    // Text row 0 is the highest and board row 0 the lowest, hence top - i. For {"133...",
    // "122..."} top is 1, so "133..." goes to row 1 and "122..." to row 0.
    for (int i = 0; i <= top; ++i) {
        for (int c = 0; c < Round::columns; ++c) {
            StoneState s;
            s.type = cellOf(kinds, i, c);
            // The kinds grid decides where stones are; a lock or effect written under a '.' is
            // ignored.
            if (s.empty()) continue;
            s.levelStone = cellOf(locks, i, c);
            s.compineStyle = cellOf(effects, i, c);
            round.setStone(top - i, c, s);
        }
    }
}

enum class Field { Kind, Lock, Effect };

// The board back in the same form, from its highest stone down; an empty board has no rows.
Rows boardText(const Round& round, Field field = Field::Kind) {
    // Starts below row 0, so when no column holds a stone the row loop does not run and the result
    // is empty.
    int top = -1;
    for (int c = 0; c < Round::columns; ++c) top = std::max(top, round.getLastRowOfCollumn(c));
    Rows out;
    for (int row = top; row >= 0; --row) {
        std::string line;
        for (int c = 0; c < Round::columns; ++c) {
            const StoneState& s = round.at(row, c);
            const int v = field == Field::Kind   ? s.type
                          : field == Field::Lock ? s.levelStone
                                                 : s.compineStyle;
            // The number of rows follows the stones, not the chosen field. A row of stones without
            // locks therefore comes out as "......" in the lock grid, and expected grids must
            // spell that row out.
            line += s.empty() ? '.' : charOf(v);
        }
        out.push_back(line);
    }
    return out;
}

// "id:column,row" per stone of the piece in array order; a hidden stone's id has an 'h'.
std::string pieceText(const Round& round) {
    std::string out;
    for (const PieceStone& s : round.controlStones()) {
        if (!out.empty()) out += ' ';
        // For example "2h:-1,1" is stone 2, hidden, at column -1 and height 1.
        out += std::to_string(s.id) + (s.visible ? "" : "h") + ":" + std::to_string(s.column) +
               "," + std::to_string(s.row);
    }
    return out;
}

// A hidden stone's kind is negated, so a hidden 3 and a visible 3 differ when the pieces of two
// rounds are compared.
std::vector<int> pieceKinds(const Round& round) {
    std::vector<int> out;
    for (const PieceStone& s : round.controlStones()) out.push_back(s.visible ? s.type : -s.type);
    return out;
}

// L, R: a column sideways; T: a turn; D: drop and settle.
void play(Round& round, const std::string& moves) {
    for (char m : moves) {
        if (m == 'L') round.moveTwoStone(kMoveLeft);
        if (m == 'R') round.moveTwoStone(kMoveRight);
        if (m == 'T') round.swapStone();
        if (m == 'D') {
            // The drop only begins the settling; until it is finished, moves, turns and further
            // drops are refused with no events. Running settle here lets the next letter act on
            // the next piece, but the events are lost to the caller. Tests that need them call
            // moveDownStone and settleKeepingEvents themselves.
            round.moveDownStone();
            round.settle();
        }
    }
}

// A started round on a prepared board, holding the given piece at columns 2 and 3.
Round roundOn(const Rows& kinds, const RoundSetup& setup = {}, const std::vector<int>& piece = {},
              const Rows& locks = {}, const Rows& effects = {}) {
    Round round(setup);
    // The prepared board and piece are set after start, so they replace what start dealt. With an
    // empty `piece`, the one start dealt stays in play.
    round.start();
    layBoard(round, kinds, locks, effects);
    if (!piece.empty()) round.dealPiece(piece);
    return round;
}

// Readable dumps for failures.
std::string show(const engine::Value& v) {
    // Recurses into nested values. A size above 1 means something already follows the opening
    // bracket, so a comma is due.
    if (v.isArray()) {
        std::string out = "[";
        for (const auto& e : v.asArray()) out += (out.size() > 1 ? "," : "") + show(e);
        return out + "]";
    }
    if (v.isDictionary()) {
        std::string out = "{";
        for (const auto& [k, e] : v.asDictionary()) {
            out += (out.size() > 1 ? "," : "") + k + ":" + show(e);
        }
        return out + "}";
    }
    return v.isBool() ? (v.asBool() ? "true" : "false") : v.asString();
}

// After settling, the round is over or the player holds a piece the board can take.
void expectPlayable(const Round& round) {
    // An ASSERT in a helper leaves the helper, not the test that called it. A caller that must
    // stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_FALSE(round.isSettling());
    // A finished round deals no further piece, so the checks below apply only while play goes on.
    if (round.isRoundOver()) return;
    EXPECT_FALSE(round.isBusy());
    ASSERT_FALSE(round.controlStones().empty()) << "no piece after settling";
    ASSERT_FALSE(round.nextStones().empty()) << "no preview after settling";
    for (const PieceStone& s : round.controlStones()) {
        EXPECT_TRUE(s.type >= 1 && s.type <= round.maxType()) << "piece kind " << s.type;
    }
    for (const auto& s : round.nextStones()) {
        EXPECT_TRUE(s.type >= 1 && s.type <= round.maxType()) << "preview kind " << s.type;
    }
}

// The visible stones of the piece stand on the board's columns, one per place, and a stone at
// height 2 has a stone of the piece under it.
void expectPieceInShape(const Round& round) {
    const auto& piece = round.controlStones();
    for (const PieceStone& s : piece) {
        // A hidden stone may be off the board or share a place with a visible one, as in "1:3,1
        // 2h:3,1", so it takes no part in the shape.
        if (!s.visible) continue;
        EXPECT_TRUE(s.column >= 0 && s.column < Round::columns) << pieceText(round);
        EXPECT_TRUE(s.row == 1 || s.row == 2) << pieceText(round);
        // `same` counts the stone itself, so 1 means it is alone in its place. `below` counts the
        // visible stones at height 1 in its column, which a stone at height 2 needs to rest on.
        int below = 0, same = 0;
        for (const PieceStone& o : piece) {
            if (!o.visible || o.column != s.column) continue;
            below += o.row == 1;
            same += o.row == s.row;
        }
        EXPECT_EQ(same, 1) << "two stones in one place: " << pieceText(round);
        if (s.row == 2) {
            EXPECT_EQ(below, 1) << "a stone floats in the piece: " << pieceText(round);
        }
    }
}

// --- the piece

TEST(RoundPiece, DrawnKindsStayWithinTheLadderAndNearTheFirstWhereTheModeSaysSo) {
    struct Case {
        const char* what;
        kGameMode mode;
        int topKind;  // raised by the starting board
        int spread;   // the largest distance from the first stone seen in many pieces
    };
    // With seven kinds open, 6 = 7 - 1 is the widest distance possible, so that single-player case
    // shows no limit. Puzzle and time attack stay within 3 and 2 on the same ladder. With two
    // kinds open, 1 is the most there can be in either mode.
    const Case cases[] = {
        {"single, start of a round", kGameModeSingle, 2, 1},
        {"single, seven kinds", kGameModeSingle, 7, 6},
        {"puzzle", kGameModePuzzle, 7, 3},
        {"puzzle, start of a round", kGameModePuzzle, 2, 1},
        {"time attack", kGameModeTimeAttack, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // A single stone of the wanted kind on the starting board raises the ladder to it, which
        // saves playing up to that kind.
        auto stored = StoredBoard::fromRows({{c.topKind}}, error);
        ASSERT_TRUE(stored) << error;
        Round round(RoundSetup{.mode = c.mode, .seed = 11});
        round.start(&*stored);
        ASSERT_EQ(round.topType(), c.topKind);
        // Indexed by kind, 1 to 12; slot 0 stays unused.
        std::vector<int> seen(13, 0);
        int spread = 0, pairs = 0, ls = 0, blocks = 0;
        // Only the preview is redrawn, and nothing is dropped, so the ladder stays at topKind
        // through the whole run.
        for (int i = 0; i < 3000; ++i) {
            round.createNextControlStone();
            const auto& next = round.nextStones();
            ASSERT_TRUE(next.size() == 2 || next.size() == 4);
            for (const auto& s : next) {
                ASSERT_TRUE(s.type >= 1 && s.type <= c.topKind) << s.type;
                ++seen[static_cast<size_t>(s.type)];
                spread = std::max(spread, std::abs(s.type - next[0].type));
            }
            // Two stones are a pair. Of the four-stone pieces, the one whose third stone is hidden
            // is an L.
            if (next.size() == 2) {
                ++pairs;
            } else {
                ++(next[2].visible ? blocks : ls);
            }
        }
        // Equality checks both sides: no stone lies farther from the first than the limit, and the
        // limit itself is reached.
        EXPECT_EQ(spread, c.spread);
        for (int k = 1; k <= c.topKind; ++k) EXPECT_GT(seen[static_cast<size_t>(k)], 0) << k;
        // Mostly pairs; blocks come both as Ls and with all four stones.
        EXPECT_GT(pairs, 2700);
        EXPECT_GT(ls, 0);
        EXPECT_GT(blocks, 0);
    }
}

// The state says where the first stone of the array stands: 0 left, 1 on top, 2 right, 3 below.
// State and array order have to be read together, because lying down at the right edge may reorder
// the array instead of advancing the state.
TEST(RoundPiece, APairTurnsAQuarterPerTapAndLiesDownLeftAtTheRightEdge) {
    // Stone 0 is kind 1, stone 1 kind 2; the pair starts lying in columns 2 and 3.
    struct Case {
        const char* moves;
        int state;
        const char* piece;
    };
    // Traced for "TRRRT": the turn stands the pair in column 2 with stone 1 below, and three steps
    // take it to column 5. There is no column 6, so it lies down in 4 and 5 with the lower stone 1
    // first. The state is then 0, where two turns away from the edge give 2.
    const Case cases[] = {
        {"T", 1, "0:2,2 1:2,1"},     // 1 goes under 0
        {"TT", 2, "0:3,1 1:2,1"},    // lying again, 1 on the left
        {"TTT", 3, "0:2,1 1:2,2"},   // 0 under 1
        {"TTTT", 0, "0:2,1 1:3,1"},  // back where it started
        // Upright in the rightmost column: lies down in columns 4 and 5, the lower stone first.
        {"TRRR", 1, "0:5,2 1:5,1"},
        {"TRRRT", 0, "1:4,1 0:5,1"},
        {"TRRRTT", 1, "1:4,2 0:4,1"},
        // Upright the other way up at the right edge: the lower stone steps left, order kept.
        {"TTTRRR", 3, "0:5,1 1:5,2"},
        {"TTTRRRT", 0, "0:4,1 1:5,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        Round round;
        round.start();
        round.dealPiece({1, 2});
        play(round, c.moves);
        EXPECT_EQ(round.rotateState(), c.state);
        EXPECT_EQ(pieceText(round), c.piece);
        expectPieceInShape(round);
    }
}

// The state alternates between 0, the square, and 1, the diamond. Two taps make a quarter turn and
// move the last stone of the array to the front, 0 1 2 3 becoming 3 0 1 2, so eight taps bring the
// four stones back to their order.
TEST(RoundPiece, ABlockTurnsAnEighthPerTapAndItsHiddenStoneTravelsAlong) {
    // Stones 0..3 start bottom-left, top-left, top-right, bottom-right in columns 2 and 3.
    struct Case {
        const char* what;
        bool hideThird;
        const char* moves;
        int state;
        const char* piece;
    };
    // In the L after "TT", stone 1 would stand at 3,2 if the block were full. The stone under it
    // is hidden, so it comes down to 3,1 and shares that place with 2h.
    const Case cases[] = {
        {"square to diamond", false, "T", 1, "0:2,1 1:3,2 2:4,1 3:3,1"},
        {"and back, the old fourth first", false, "TT", 0, "3:2,1 0:2,2 1:3,2 2:3,1"},
        {"diamond at the right edge turns left", false, "RRT", 1, "0:3,1 1:4,2 2:5,1 3:4,1"},
        {"L: the top stone rests on the fourth", true, "T", 1, "0:2,1 1:3,2 2h:4,1 3:3,1"},
        {"L: over the hidden stone a stone rests", true, "TT", 0, "3:2,1 0:2,2 1:3,1 2h:3,1"},
        {"L: three in a row over the hidden one", true, "TTT", 1, "3:2,1 0:3,1 1:4,1 2h:3,1"},
        // The hidden stone on the diamond's left follows it off the board, then back.
        {"L at the left edge", true, "TTTTTLLL", 1, "2h:-1,1 3:0,2 0:1,1 1:0,1"},
        {"L at the left edge turns right", true, "TTTTTLLLT", 0, "1:0,1 2h:0,2 3:1,2 0:1,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Round round;
        round.start();
        round.dealPiece({1, 2, 3, 4}, c.hideThird);
        play(round, c.moves);
        EXPECT_EQ(round.rotateState(), c.state);
        EXPECT_EQ(pieceText(round), c.piece);
        expectPieceInShape(round);
    }
}

// The counts follow from the visible columns. A lying pair in 2 and 3 goes two steps left to 0 and
// 1, then four right to 4 and 5. After five taps the L shows stones in columns 3 and 4 and hides
// one in 2, so it goes three steps left and its hidden stone ends at -1.
TEST(RoundPiece, SidewaysMovesStopAtTheEdgesOfTheVisibleStonesAndSayNothing) {
    struct Case {
        const char* what;
        std::vector<int> kinds;
        bool hideThird;
        int taps;
        int lefts, rights;  // moves made by six presses left, then six right
    };
    const Case cases[] = {
        {"lying pair", {1, 2}, false, 0, 2, 4},
        {"upright pair", {1, 2}, false, 1, 2, 5},
        {"diamond", {1, 2, 3, 4}, false, 1, 2, 3},
        {"L with its hidden stone on the left", {1, 2, 3, 4}, true, 5, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Round round;
        round.start();
        round.dealPiece(c.kinds, c.hideThird);
        for (int i = 0; i < c.taps; ++i) round.swapStone();
        // The run to the right starts at the left edge where the first run ended, so it measures
        // the full width. Six presses are one more than the longest run of five, so each run also
        // meets a refused press.
        const std::pair<kMoveType, int> runs[] = {{kMoveLeft, c.lefts}, {kMoveRight, c.rights}};
        for (auto [move, expected] : runs) {
            int moved = 0;
            for (int i = 0; i < 6; ++i) {
                const std::string before = pieceText(round);
                const RoundEvents& ev = round.moveTwoStone(move);
                // An empty list is how a refused move shows itself, and the piece must then be
                // exactly where it was.
                if (ev.empty()) {
                    EXPECT_EQ(pieceText(round), before);
                    continue;
                }
                ++moved;
                ASSERT_EQ(ev.size(), 1u);
                EXPECT_EQ(std::get<board::PieceShifted>(ev[0]).step, move == kMoveLeft ? -1 : 1);
            }
            EXPECT_EQ(moved, expected);
            expectPieceInShape(round);
        }
    }
    // Nothing moves or turns while the dropped piece settles.
    Round round;
    round.start();
    // Nothing advances the round after this drop, so it stays in the settling state for the three
    // calls below, a second drop included.
    round.moveDownStone();
    EXPECT_TRUE(round.moveTwoStone(kMoveLeft).empty());
    EXPECT_TRUE(round.swapStone().empty());
    EXPECT_TRUE(round.moveDownStone().empty());
}

// --- settling, as boards in and boards out

TEST(RoundSettling, DroppedPiecesCombineAsTheRulesSay) {
    struct Case {
        const char* what;
        // Written top first, as layBoard takes it. The dropped piece is not part of it.
        Rows board;
        Rows locks = {};
        // An effect fires when its stone is in a combined group. In the case of effect 8 the coded
        // 1 stands at column 1, row 1, and the square covers columns 0 to 2 and rows 0 to 2. The
        // 6s in columns 3 and 4 survive, and the new 2 falls to row 0, which gives ".2.66.".
        Rows effects = {};
        kGameMode mode = kGameModeSingle;
        // The first kind falls from column 2 and the second from column 3, so "LLD" with {1, 6}
        // drops the 1 in column 0 and the 6 in column 1.
        std::vector<int> piece;
        const char* moves;  // the pair starts in columns 2 and 3
        Rows after;
        // Left empty, the grid is not compared at all; {"......"} demands a row of stones without
        // locks. The same holds for effectsAfter.
        Rows locksAfter = {};
        Rows effectsAfter = {};
        // A plain group earns size * kind * 5, times its place in the chain. In the case about the
        // leftmost column that makes 15 * 1 + 30 * 2 = 75; the other order would give 30 * 1 + 15
        // * 2 = 60, so the score proves the order too. Where an effect fires, a flat sum is
        // expected instead, such as 200 for three 1s that would earn 15.
        int score = 0;
        // The ladder can stand above every stone on the board. With effect 6, three 2s still leave
        // an ordinary 3, and the extra step shows only here, as 4.
        int topType = 2;
    };
    // Traced for effect 9: the 1s in row 1 leave a 2 at column 0, so row 1 is "2..78." over
    // "23456.", with the 9 in row 2. The swap puts "2..78." at the bottom, and the 3 and 4 then
    // fall into its gaps, giving "23478." under "2..56.". For effect 10 the row changes places
    // with the 9's row instead, so the 9 ends below the 7 and the loose 2 and 8 fall back to row
    // 1.
    const Case cases[] = {
        {.what = "three of a kind combine where the lowest, leftmost stood",
         .board = {"1.....", "1....."},
         .piece = {1, 6},
         .moves = "LLD",
         .after = {"26...."},
         .score = 3 * 1 * 5},
        {.what = "the group of the leftmost column goes first, even when it stands higher",
         .board = {"1.....", "1.....", "1.....", "5.....", "5..222"},
         .piece = {7, 8},
         .moves = "LD",
         .after = {"2.....", "5.....", "5783.."},
         .score = 15 * 1 + 30 * 2,
         .topType = 3},
        {.what = "a chain of three scores once, twice and three times",
         .board = {"133...", "122..."},
         .piece = {1, 6},
         .moves = "LLD",
         .after = {"46...."},
         .score = 15 * 1 + 30 * 2 + 45 * 3,
         .topType = 4},
        {.what = "a group with a locked stone makes its own kind, and the lock goes with it",
         .board = {"22...."},
         .locks = {"2....."},
         .piece = {2, 5},
         .moves = "LLD",
         .after = {"25...."},
         .locksAfter = {"......"},
         .score = 3 * 2 * 5,
         .topType = 3},
        {.what = "the top kind vanishes",
         .board = {"cc...."},
         .piece = {12, 5},
         .moves = "LLD",
         .after = {".5...."},
         .score = 3 * 12 * 5},
        {.what = "a shaped group gives its new stone the shape's effect",
         .board = {"111..."},
         .piece = {1, 6},
         .moves = "LD",
         .after = {"2.6..."},
         .effectsAfter = {"5....."},
         .score = 4 * 1 * 5},
        {.what = "in puzzles new stones carry no effect",
         .board = {"111..."},
         .mode = kGameModePuzzle,
         .piece = {1, 6},
         .moves = "LD",
         .after = {"2.6..."},
         .effectsAfter = {"......"},
         .score = 4 * 1 * 5},
        {.what = "effect 3 clears row and column, and only unlocks a stone of lock 2",
         .board = {"11..4."},
         .locks = {"....2."},
         .effects = {"3....."},
         .piece = {1, 5},
         .moves = "D",
         .after = {"2...4."},
         .locksAfter = {"....1."},
         .score = 500},
        {.what = "effect 1 clears every stone of its kind",
         .board = {"1...1.", "1...31"},
         .effects = {"......", "1....."},
         .piece = {1, 6},
         .moves = "LLD",
         .after = {"26..3."},
         .score = 200},
        {.what = "effect 8 clears the 3x3 square around it",
         .board = {"55....", "411...", "347.6."},
         .effects = {"......", ".8....", "......"},
         .piece = {1, 6},
         .moves = "D",
         .after = {".2.66."},
         .score = 250},
        {.what = "effect 9 swaps its row with the one below when the chain ends",
         .board = {"11.78.", "23456."},
         .effects = {"9.....", "......"},
         .piece = {1, 9},
         .moves = "D",
         .after = {"...9..", "2..56.", "23478."},
         .score = 250},
        {.what = "effect 10 swaps its row with the one above when the chain ends",
         .board = {"11.78.", "23456."},
         .effects = {"a.....", "......"},
         .piece = {1, 9},
         .moves = "D",
         .after = {"...7..", "2..98.", "23456."},
         .score = 250},
        {.what = "effect 6 climbs the ladder one more step",
         .board = {"22...."},
         .effects = {"6....."},
         .piece = {2, 5},
         .moves = "LLD",
         .after = {"35...."},
         .score = 300,
         .topType = 4},
        {.what = "effect 6 on the kind under the top climbs too",
         .board = {"11...."},
         .effects = {"6....."},
         .piece = {1, 5},
         .moves = "LLD",
         .after = {"25...."},
         .score = 300,
         .topType = 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Round round =
            roundOn(c.board, RoundSetup{.mode = c.mode, .seed = 3}, c.piece, c.locks, c.effects);
        play(round, c.moves);
        EXPECT_FALSE(round.isSettling());
        EXPECT_EQ(boardText(round), c.after);
        if (!c.locksAfter.empty()) {
            EXPECT_EQ(boardText(round, Field::Lock), c.locksAfter);
        }
        if (!c.effectsAfter.empty()) {
            EXPECT_EQ(boardText(round, Field::Effect), c.effectsAfter);
        }
        EXPECT_EQ(round.getScore(), c.score);
        EXPECT_EQ(round.topType(), c.topType);
        // Loose points are multiplied by this counter, so a chain that left it above 0 would let
        // later points count outside a chain.
        EXPECT_EQ(round.chainCount(), 0);
        expectPlayable(round);
        EXPECT_FALSE(round.isRoundOver());
        for (int r = 0; r < Round::rows; ++r) {
            for (int col = 0; col < Round::columns; ++col) EXPECT_FALSE(round.at(r, col).isHit);
        }
    }
}

TEST(RoundSettling, GravityLowersEveryFloatingBlockOneRowPerStep) {
    // Column 0: a block of two over a two-row gap; column 5: one stone over a one-row gap.
    Round round = roundOn({"5.....", "4.....", ".....2", "......", "3....1"}, {}, {6, 7});
    round.moveDownStone();
    EXPECT_EQ(round.pending().step, SettleStep::Land);
    EXPECT_EQ(round.pending().wait, SettleWait::AfterDrop);
    // Carries out Land; `pending` names the step the next advance will take, which from here is
    // Gravity.
    round.advance();
    std::vector<size_t> falls;
    while (round.pending().step == SettleStep::Gravity) {
        falls.push_back(eventsOf<board::StoneFell>(round.advance()).size());
        // Read after the advance, so the last pass, which finds nothing to move and leaves Match
        // pending, has to ask for the same wait as the others.
        EXPECT_EQ(round.pending().wait, SettleWait::AfterGravity);
    }
    // Two steps move stones (three, then the block's two), a third finds nothing to move.
    EXPECT_EQ(falls, (std::vector<size_t>{3, 2, 0}));
    EXPECT_EQ(round.pending().step, SettleStep::Match);
    // The block from column 0 went from rows 3 and 4 to rows 1 and 2, the 2 from row 2 to row 1,
    // and the piece lies in columns 2 and 3.
    EXPECT_EQ(boardText(round), (Rows{"5.....", "4....2", "3.67.1"}));
    round.settle();
    expectPlayable(round);
}

TEST(RoundSettling, AShuffleKeepsTheOccupiedCellsAndTheStones) {
    // The 1s combine; the stones left are all of different kinds, so no group can follow.
    const Rows board = {"6..789", "11.345"};
    // Runs the same drop with one difference, the effect on the leftmost 1. An effect of 0 becomes
    // '.', so the plain board goes through the same code, and the shared seed keeps the rest
    // equal.
    auto settled = [&](int effect, RoundEvents* events) {
        Round round = roundOn(board, RoundSetup{.seed = 8}, {1, 12}, {},
                              {"......", std::string(1, charOf(effect)) + "....."});
        round.moveDownStone();
        *events = settleKeepingEvents(round);
        return round;
    };
    RoundEvents plainEvents, shuffleEvents;
    const Round plain = settled(0, &plainEvents);
    const Round shuffled = settled(5, &shuffleEvents);
    // The dropped 1 completes the row of three, the 2 takes its place at column 0 under the 6, and
    // the 12 stands on the 3 and 7 of column 3.
    EXPECT_EQ(boardText(plain), (Rows{"...c..", "6..789", "2..345"}));
    EXPECT_EQ(shuffled.getScore(), 300);

    // Each map counts how often a stored value occurs on the board, empty cells included. Equal
    // maps mean the same stones, wherever they stand.
    std::map<int, int> plainStones, shuffledStones;
    for (int r = 0; r < Round::rows; ++r) {
        for (int c = 0; c < Round::columns; ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            EXPECT_EQ(plain.at(r, c).empty(), shuffled.at(r, c).empty());
            ++plainStones[plain.at(r, c).stored()];
            ++shuffledStones[shuffled.at(r, c).stored()];
        }
    }
    EXPECT_EQ(plainStones, shuffledStones);
    // Rules out a shuffle that leaves everything in place; this relies on the fixed seed giving a
    // real change.
    EXPECT_NE(boardText(plain), boardText(shuffled));
    // One batch of moves, one per stone, for the screen to play at once.
    const auto moves = eventsOf<board::StoneMoved>(shuffleEvents);
    EXPECT_EQ(moves.size(), static_cast<size_t>(plain.stoneCount()));
    for (const auto& m : moves) EXPECT_EQ(m.batch, moves.front().batch);
    EXPECT_TRUE(eventsOf<board::StoneMoved>(plainEvents).empty());
}

TEST(RoundSettling, AFullBoardEndsTheRoundExceptInEndlessWhereItCostsPointsAndStones) {
    // Column 5 reaches row 7 with the piece's 8; every kind differs, so nothing combines.
    const Rows board = {".....7", ".....6", ".....5", ".....4", "c....3", "b....2", "a....1"};
    // Two steps right put the 9 in empty column 4 and the 8 on top of the seven stones in column
    // 5. With the ten stones of the board that makes 12. The score is set beforehand so that a
    // penalty has something to take from.
    auto overflow = [&](kGameMode mode, uint32_t seed, RoundEvents* events) {
        Round round = roundOn(board, RoundSetup{.mode = mode, .seed = seed}, {9, 8});
        round.setScore(5000);
        play(round, "RR");
        round.moveDownStone();
        *events = settleKeepingEvents(round);
        return round;
    };
    struct Case {
        kGameMode mode;
        RoundOutcome outcome;
    };
    for (const Case& c : {Case{kGameModeSingle, RoundOutcome::GameOver},
                          Case{kGameModeTimeAttack, RoundOutcome::GameOver},
                          Case{kGameModeBattle, RoundOutcome::GameOver},
                          Case{kGameModeCampaign, RoundOutcome::MissionFailed},
                          Case{kGameModePuzzle, RoundOutcome::MissionFailed}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        RoundEvents events;
        const Round round = overflow(c.mode, 21, &events);
        EXPECT_TRUE(round.isRoundOver());
        const auto ended = eventsOf<board::RoundEnded>(events);
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0].outcome, c.outcome);
        EXPECT_EQ(round.getScore(), 5000);
        // The end of the round must also stop the next piece from being dealt.
        EXPECT_TRUE(round.controlStones().empty());
        EXPECT_EQ(round.stoneCount(), 12);
    }
    // Endless: 600 to 1000 points off and as many hundreds of stones gone; every amount comes.
    std::set<int> penalties;
    // Each seed draws its own penalty. One of 700, for instance, leaves 4300 points and 12 - 7 = 5
    // stones.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "endless, seed " << seed);
        RoundEvents events;
        const Round round = overflow(kGameModeEndless, seed, &events);
        EXPECT_FALSE(round.isRoundOver());
        EXPECT_TRUE(eventsOf<board::RoundEnded>(events).empty());
        const int penalty = 5000 - round.getScore();
        penalties.insert(penalty);
        EXPECT_EQ(round.stoneCount(), 12 - penalty / 100);
        const auto overflowed = eventsOf<board::BoardOverflowed>(events);
        ASSERT_EQ(overflowed.size(), 1u);
        EXPECT_EQ(overflowed[0].penalty, penalty);
        expectPlayable(round);
    }
    // Comparing whole sets proves both that no other amount occurs and that the forty seeds reach
    // all five.
    EXPECT_EQ(penalties, (std::set<int>{600, 700, 800, 900, 1000}));
    // The penalty never takes the score below 0.
    Round poor = roundOn(board, RoundSetup{.mode = kGameModeEndless}, {9, 8});
    // This round has no points when it overflows, and even the smallest penalty, 600, would take
    // it below zero.
    play(poor, "RRD");
    EXPECT_EQ(poor.getScore(), 0);
    EXPECT_FALSE(poor.isRoundOver());
}

TEST(RoundSettling, NoPointsCountOnceTheRoundIsOverButTheStepsStillRun) {
    Round round = roundOn({"133...", "122..."}, {}, {1, 6});
    play(round, "LL");
    round.moveDownStone();
    // Stops inside the chain, right after its first group is counted. The guard ends the loop if
    // no chain begins, and the assertion on the score then fails instead of the test hanging.
    for (int guard = 0; guard < 20 && round.chainCount() == 0; ++guard) round.advance();
    ASSERT_EQ(round.getScore(), 15);  // the first group of the chain

    // The bonus goes to a copy, which leaves the original at 15 points and still in the middle of
    // its chain for the checks below.
    Round running = round;
    running.addNewScore(100);
    EXPECT_EQ(running.getScore(), 115);  // mid-chain the counter is 1

    // Ends the round between the first and second group, with two groups still to come.
    EXPECT_EQ(eventsOf<board::RoundEnded>(round.endRound(RoundOutcome::GameOver)).size(), 1u);
    EXPECT_TRUE(round.endRound(RoundOutcome::GameOver).empty());  // once only
    round.addNewScore(100);
    // Left running, the chain would have brought the score to 15 + 60 + 135 = 210. The stones
    // still combine down to the 4, but the points stay at 15 and no new piece is dealt.
    round.settle();
    EXPECT_EQ(round.getScore(), 15);
    EXPECT_EQ(boardText(round), (Rows{"46...."}));  // the chain still played out
    EXPECT_TRUE(round.controlStones().empty());
    EXPECT_FALSE(round.isSettling());
}

// --- events

TEST(RoundEvents, AChainTellsItsStoryInOrder) {
    Round round = roundOn({"133...", "122..."}, {}, {1, 6});
    play(round, "LL");
    const RoundEvents drop = round.moveDownStone();
    EXPECT_EQ(eventsOf<board::PieceStoneDropped>(drop).size(), 2u);
    // One list for the whole settling, so positions in it can be compared to tell what came before
    // what.
    const RoundEvents events = settleKeepingEvents(round);

    // indicesOf gives positions in the list and not the events themselves; the order checks below
    // compare these numbers.
    const auto groups = indicesOf<board::GroupCombined>(events);
    ASSERT_EQ(groups.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto g = std::get<board::GroupCombined>(events[groups[static_cast<size_t>(i)]]);
        EXPECT_EQ(g.kind, i + 1);
        EXPECT_EQ(g.chain, i + 1);
        EXPECT_EQ(g.size, 3);
        EXPECT_EQ(g.removed, 3);
        EXPECT_FALSE(g.effectFired);
    }
    // The first group: its stones leave, then its new stone comes and the combo is counted.
    const auto removed = indicesOf<board::StoneRemoved>(events);
    const auto made = indicesOf<board::StoneMade>(events);
    const auto combos = indicesOf<board::ComboCounted>(events);
    // Three groups of three stones. These assertions also protect the fixed indices used below,
    // which would read past the end if events were absent.
    ASSERT_EQ(removed.size(), 9u);
    ASSERT_EQ(made.size(), 3u);
    ASSERT_EQ(combos.size(), 3u);
    EXPECT_LT(groups[0], removed[0]);
    EXPECT_LT(removed[2], made[0]);
    EXPECT_LT(made[0], combos[0]);
    EXPECT_LT(combos[0], groups[1]);
    const auto first = std::get<board::StoneMade>(events[made[0]]);
    EXPECT_EQ(first.at, (Cell{0, 0}));
    EXPECT_EQ(first.type, 2);
    EXPECT_EQ(std::get<board::ComboCounted>(events[combos[2]]).chain, 3);

    std::vector<int> gained;
    for (const auto& p : eventsOf<board::PointsScored>(events)) gained.push_back(p.gained);
    // Each group earns three stones times its kind times 5, times its place in the chain: 15 * 1,
    // 30 * 2 and 45 * 3.
    EXPECT_EQ(gained, (std::vector<int>{15, 60, 135}));

    // The ladder climbs after the second and third groups.
    const auto unlocked = indicesOf<board::KindUnlocked>(events);
    // Two events for three groups: the first group makes a 2, which the ladder already includes at
    // the start, so only the 3 and the 4 are news.
    ASSERT_EQ(unlocked.size(), 2u);
    EXPECT_EQ(std::get<board::KindUnlocked>(events[unlocked[0]]).type, 3);
    EXPECT_EQ(std::get<board::KindUnlocked>(events[unlocked[1]]).type, 4);
    EXPECT_TRUE(std::get<board::KindUnlocked>(events[unlocked[1]]).byCombination);
    EXPECT_GT(unlocked[0], groups[1]);
    EXPECT_GT(unlocked[1], groups[2]);

    // Stones fall between the groups; the chain ends, and only then comes the next piece.
    const auto fell = indicesOf<board::StoneFell>(events);
    ASSERT_FALSE(fell.empty());
    // The first group leaves nothing floating, since column 0 keeps just its new 2 on the floor.
    // The second empties row 0 in columns 1 and 2, and the 3s and the 6 above come down.
    EXPECT_GT(fell.front(), groups[1]);
    const auto chainEnd = indicesOf<board::ChainEnded>(events);
    ASSERT_EQ(chainEnd.size(), 1u);
    EXPECT_EQ(std::get<board::ChainEnded>(events[chainEnd[0]]).chain, 3);
    EXPECT_GT(chainEnd[0], groups[2]);
    const auto piece = indicesOf<board::PieceMade>(events);
    ASSERT_EQ(piece.size(), 1u);
    EXPECT_GT(piece[0], chainEnd[0]);
    EXPECT_GT(piece[0], fell.back());
    EXPECT_FALSE(round.controlStones().empty());
}

TEST(RoundScore, TheScoreIsSealedAndNeverNegative) {
    Round round(RoundSetup{.chainBase = 345678});
    round.setScore(-50);
    EXPECT_EQ(round.getScore(), 0);
    round.setScore(12345);
    EXPECT_EQ(round.getScore(), 12345);
    // The stored text must show neither the plain score nor the score with chainBase added, which
    // here is 345678 + 12345 = 358023.
    const engine::Value& text = round.scoreStore().sealed()["tm"];
    ASSERT_TRUE(text.isString());
    EXPECT_EQ(text.asString().find("12345"), std::string::npos);
    EXPECT_EQ(text.asString().find("358023"), std::string::npos);  // nor with the offset added
    // Outside a chain the counter is 0, so loose points add nothing.
    round.addNewScore(100);
    EXPECT_EQ(round.getScore(), 12345);
}

// --- forced pieces

TEST(RoundForcedPieces, AForcingEffectInATopKindGroupDealsExactlyItsPiecesOfThatKind) {
    // The group vanishes (no stone of the next kind exists), yet the forced pieces still need a
    // kind: the highest of the round. Free pieces are kinds 1 and 2 here, so they tell apart.
    struct Case {
        const char* what;
        kGameMode mode;
        int maxType;
        Rows board;
        const char* effect;
        std::vector<int> piece;
        bool triple;
        // Pieces that must be of the forced kind, counted from the first one dealt after the group
        // has vanished.
        int forcedPieces;
    };
    const Case cases[] = {
        {"pairs of 12", kGameModeSingle, 12, {"cc...."}, "4.....", {12, 5}, false, 2},
        {"three-stone blocks of 12", kGameModeSingle, 12, {"cc...."}, "7.....", {12, 5}, true, 3},
        {"pairs of a level's top", kGameModeCampaign, 8, {"88...."}, "4.....", {8, 5}, false, 2},
        {"blocks of a level's top", kGameModeCampaign, 8, {"88...."}, "7.....", {8, 5}, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The piece's first stone joins the two on the board in a group of three of the round's
        // top kind, and one of those two carries the forcing effect.
        Round round = roundOn(c.board, RoundSetup{.mode = c.mode, .seed = 4, .maxType = c.maxType},
                              c.piece, {}, {c.effect});
        play(round, "LLD");
        ASSERT_EQ(round.getScore(), 200);  // the effect's points
        // With the ladder at 2, a free piece holds kinds 1 and 2, far from the forced 12 or 8, so
        // the loop below can tell them apart by kind alone.
        ASSERT_EQ(round.topType(), 2);
        EXPECT_EQ(round.forcedType(), c.maxType);
        // Runs one pass more than there are forced pieces; the extra pass checks that the piece
        // after them is free again, so too many forced pieces fail as surely as too few.
        for (int i = 0; i <= c.forcedPieces; ++i) {
            SCOPED_TRACE(testing::Message() << "piece " << i + 1);
            expectPlayable(round);
            ASSERT_FALSE(round.isRoundOver());
            const auto& piece = round.controlStones();
            if (i == c.forcedPieces) {
                for (const PieceStone& s : piece) EXPECT_LE(s.type, 2) << "still forced";
                break;
            }
            // A forced block has four stones in the array with the third hidden, so three show.
            // The kind check below covers the hidden one as well.
            ASSERT_EQ(piece.size(), c.triple ? 4u : 2u);
            if (c.triple) {
                EXPECT_FALSE(piece[2].visible) << "a forced block shows four stones";
            }
            for (const PieceStone& s : piece) EXPECT_EQ(s.type, c.maxType);
            play(round, "D");  // they vanish on their own, or wait for the next
        }
    }
}

TEST(RoundForcedPieces, ARecordedRoundThatOnceFrozeKeepsDealingPieces) {
    // Four upright 11s combine into a 12 carrying the pair effect, which then combines with the
    // two 12s falling onto it: a top-kind group that forces pairs.
    std::string error;
    // Rows are given top first, so column 0 holds four 11s from the floor up with two 12s above
    // them.
    auto stored = StoredBoard::parse(
        "[[12,0,0,0,0,0],[12,0,0,0,0,0],[11,0,0,0,0,0],[11,0,0,0,0,0],[11,0,0,0,0,0],"
        "[11,0,0,0,0,0]]",
        error);
    ASSERT_TRUE(stored) << error;
    Round round(RoundSetup{.seed = 1});
    round.start(&*stored);
    // Remembers that forcing was seen after any move, since it may be used up again before the
    // last one.
    bool forced = false;
    for (char m : std::string("RRRTRDTD")) {
        // Describes the state before the move is played, so a failure shows the position the move
        // started from.
        SCOPED_TRACE(testing::Message() << "move " << m << " " << show(round.dumpState()));
        play(round, std::string(1, m));
        forced = forced || round.isForcedPair() || round.forcedType() != 0;
        if (m == 'D') expectPlayable(round);
    }
    EXPECT_TRUE(forced) << "the recorded moves no longer reach the forcing group";
}

// Fills boards with kinds close to the top, where groups often have no next kind to become, and
// adds random locks and effects. Whatever comes of it, a settled round must be over or hold a
// playable piece.
TEST(RoundRandomPlay, HighKindBoardsNeverLeaveTheRoundWithoutAPiece) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        // The board and moves come from this generator, apart from the one in the round. What
        // uniform_int_distribution returns depends on the standard library, so a seed gives the
        // same case only with the same library.
        std::mt19937 gen(seed * 7919u);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
        // Two thirds of the rounds use the full ladder of 12; the others draw a top between 8 and
        // 12.
        const int maxType = pick(0, 2) == 0 ? pick(8, 12) : 12;
        const auto mode = static_cast<kGameMode>(pick(0, 6));
        StoredBoard::Rows rows(6, std::vector<int>(6, 0));  // top first
        for (int c = 0; c < 6; ++c) {
            const int height = pick(0, 6);
            for (int h = 0; h < height; ++h) {
                const int lock = pick(0, 3) == 0 ? pick(1, 2) : 0;
                // Text row 5 is the floor, so h = 0 fills the bottom and the column grows without
                // gaps. The lock goes in the hundreds: lock 2 on kind 11 is 2 * 100 + 11 = 211.
                rows[static_cast<size_t>(5 - h)][static_cast<size_t>(c)] =
                    lock * 100 + pick(8, maxType);
            }
        }
        std::string error;
        auto stored = StoredBoard::fromRows(rows, error);
        ASSERT_TRUE(stored) << error;
        Round round(RoundSetup{.mode = mode, .seed = seed, .maxType = maxType});
        round.start(&*stored);
        for (int r = 0; r < Round::rows; ++r) {
            for (int c = 0; c < Round::columns; ++c) {
                StoneState s = round.at(r, c);
                // About a third of the stones get an effect from 1 to 10. The empty test comes
                // first, so empty cells draw nothing from the generator.
                if (s.empty() || pick(0, 2) != 0) continue;
                s.compineStyle = pick(1, 10);
                round.setStone(r, c, s);
            }
        }
        // Taken after the effects are set and before the first move, so together with the move
        // list it describes the whole case.
        const std::string opening = show(round.dumpState());
        std::string moves;
        for (int drop = 0; drop < 60 && !round.isRoundOver(); ++drop) {
            std::string step(static_cast<size_t>(pick(0, 3)), 'T');
            const int shift = pick(-3, 3);
            // A shift of -2 adds "LL", one of 3 adds "RRR" and one of 0 adds nothing.
            step += std::string(static_cast<size_t>(std::abs(shift)), shift < 0 ? 'L' : 'R');
            moves += step + 'D';
            // The turns and shifts are played apart from the drop, so the shape can be checked
            // while the piece is still held.
            play(round, step);
            ASSERT_NO_FATAL_FAILURE(expectPieceInShape(round));
            play(round, "D");
            SCOPED_TRACE(testing::Message() << "seed " << seed << " mode " << mode << " maxType "
                                            << maxType << "\nboard " << opening << "\nmoves "
                                            << moves << "\nnow " << show(round.dumpState()));
            ASSERT_NO_FATAL_FAILURE(expectPlayable(round));
            ASSERT_LE(round.topType(), maxType);
            if (round.isRoundOver()) break;
            // Settled: nothing floats, no group is left, no stone stays hit.
            board::KindGrid kinds{};
            for (int r = 0; r < Round::rows; ++r) {
                for (int c = 0; c < Round::columns; ++c) {
                    const StoneState& s = round.at(r, c);
                    kinds[r][c] = s.type;
                    ASSERT_FALSE(s.isHit);
                    // Row 0 rests on the floor; from row 1 up, each stone needs another directly
                    // below it.
                    if (r > 0 && !s.empty()) {
                        ASSERT_FALSE(round.at(r - 1, c).empty()) << r << c;
                    }
                }
            }
            // A group found here would mean that settling stopped too early.
            ASSERT_TRUE(board::BoardRules::nextGroup(kinds).empty());
        }
    }
}

// --- seeds and copies

struct Played {
    // The kinds of each piece in the order dealt, taken before it is turned or moved.
    std::vector<std::vector<int>> pieces;
    engine::Value dump;
};

// Drops pieces at columns drawn from a generator of its own; with `fullTurns` each piece first
// turns all the way round (four taps for a pair, eight for a block) back to where it was.
Played playRound(uint32_t seed, bool fullTurns, int drops = 40) {
    Played out;
    Round round(RoundSetup{.seed = seed});
    round.start();
    // Seeded the same for every call, so two rounds are given the same shifts and can differ only
    // through their own seed and the turning.
    std::mt19937 columns(99);
    for (int i = 0; i < drops && !round.isRoundOver(); ++i) {
        out.pieces.push_back(pieceKinds(round));
        if (fullTurns) {
            const Round::Piece before = round.controlStones();
            const int taps = before.size() == 2 ? 4 : 8;
            for (int t = 0; t < taps; ++t) round.swapStone();
            // The comparison covers the whole array, order included, so a turn that restored the
            // picture but not the order would fail.
            EXPECT_TRUE(round.controlStones() == before) << pieceText(round);
        }
        // The cast comes before the subtraction because the remainder is unsigned and 0 - 3 would
        // wrap round to a huge number. Shifts run from -3 to 2, and steps beyond an edge are
        // refused.
        const int shift = static_cast<int>(columns() % 6) - 3;
        for (int s = 0; s < std::abs(shift); ++s) {
            round.moveTwoStone(shift < 0 ? kMoveLeft : kMoveRight);
        }
        round.moveDownStone();
        round.settle();
    }
    out.dump = round.dumpState();
    return out;
}

TEST(RoundSeeds, TheSameSeedAndDropsDealTheSameRoundWhateverTheTurning) {
    const Played plain = playRound(17, false);
    const Played turned = playRound(17, true);
    // Makes sure the comparison below covers more than a handful of pieces and is not met by
    // rounds that ended at once.
    EXPECT_GT(plain.pieces.size(), 5u);
    EXPECT_EQ(plain.pieces, turned.pieces);
    // Covers the final state as well as the pieces: if turning a piece drew from the round's
    // random numbers, the two rounds would drift apart.
    EXPECT_TRUE(plain.dump == turned.dump) << show(plain.dump) << "\n" << show(turned.dump);

    // Without this, a round that ignored its seed would pass the comparisons above.
    EXPECT_NE(playRound(17, false).pieces, playRound(18, false).pieces);
}

TEST(RoundSeeds, ACopiedRoundPlaysOnExactlyLikeTheOriginal) {
    Round a(RoundSetup{.seed = 5});
    a.start();
    play(a, "LDRRDTDLLLDTTD");
    a.moveDownStone();
    a.advance();
    a.advance();  // in the middle of settling
    // Copied with steps still pending, so the copy has to carry the unfinished settling along with
    // the board. The first 'D' played below finishes that settling in both rounds and drops
    // nothing.
    Round b = a;
    const std::string moves = "DRDLLDTRRDTTDLDRRRDD";
    for (char m : moves) {
        play(a, std::string(1, m));
        play(b, std::string(1, m));
        // Compared after every letter, so a failure points to the first move at which the copy
        // parts from the original.
        ASSERT_TRUE(a.dumpState() == b.dumpState()) << show(a.dumpState()) << "\n"
                                                    << show(b.dumpState());
    }
    EXPECT_TRUE(a.nextStones() == b.nextStones());
    EXPECT_EQ(a.randomNumber(), b.randomNumber());  // the generators stayed in step
}

}  // namespace
