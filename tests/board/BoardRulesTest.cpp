/*
 * Checks the board rules on small hand-drawn boards, without a screen or any animation. The
 * search, group and shape tests draw their boards as text, turn them into a KindGrid and compare
 * what BoardRules returns with a table of expected results. nextGroup feeds shapeCode in the shape
 * test, so that test relies on the group search being right. The remaining tests pass plain
 * numbers to the cell bounds, the noise hash and the pair roll.
 */
#include "board/BoardRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using board::BoardRules;
using board::Cell;
using board::KindGrid;

namespace {

// Rows written top first, as a player sees the board; '.' is empty, digits are kinds.
KindGrid boardOf(std::vector<std::string> topFirst) {
    // Starts all zero, so rows and columns the drawing leaves out are empty cells.
    KindGrid g{};
    // Row 0 is the bottom of the board, so the first string gets the highest index: with two
    // strings, the first fills row 1 and the second row 0.
    int row = static_cast<int>(topFirst.size()) - 1;
    for (const auto& line : topFirst) {
        for (int c = 0; c < board::kColumns && c < static_cast<int>(line.size()); ++c) {
            g[row][c] = line[c] == '.' ? 0 : line[c] - '0';
        }
        --row;
    }
    return g;
}

// Lists cells from the bottom row up and left to right within a row, the same board order
// nextGroup is expected to use.
std::vector<Cell> cellsOf(const KindGrid& g, int kind) {
    std::vector<Cell> out;
    for (int r = 0; r < board::kRows; ++r) {
        for (int c = 0; c < board::kColumns; ++c) {
            if (g[r][c] == kind) out.push_back({r, c});
        }
    }
    return out;
}

TEST(BoardRules, CellBounds) {
    EXPECT_FALSE(BoardRules::okValue(-1, 0));
    EXPECT_FALSE(BoardRules::okValue(0, -1));
    EXPECT_FALSE(BoardRules::okValue(9, 0));
    EXPECT_FALSE(BoardRules::okValue(0, 6));
    EXPECT_TRUE(BoardRules::okValue(8, 5));
}

TEST(BoardRules, GroupSearchCountsConnectedStonesOnly) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int startRow, startColumn;
        int count;
        size_t groupSize;
    };
    // The count and the group size differ on purpose: a lone stone counts 0, not 1, and two joined
    // stones count 2 yet give an empty group, because a group needs three. The snake is 3 + 1 + 4
    // = 8 stones, searched from its far right end.
    const Case cases[] = {
        {"lone stone", {"1....."}, 0, 0, 0, 0},
        {"two stay", {"11...."}, 0, 0, 2, 0},
        {"three combine", {"111..."}, 0, 1, 3, 3},
        {"L of three", {"1.....", "11...."}, 0, 0, 3, 3},
        {"corners do not connect", {".1....", "1.1..."}, 0, 0, 0, 0},
        {"snake", {"111...", "..1...", "..1111"}, 0, 5, 8, 8},
        {"other kinds break it", {"121..."}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KindGrid g = boardOf(c.rows);
        // A new zeroed grid for each case, so no search begins with cells marked by an earlier
        // one.
        board::VisitGrid visited{};
        EXPECT_EQ(BoardRules::dfs(g, c.startRow, c.startColumn, 1, visited), c.count);
        EXPECT_EQ(BoardRules::groupAt(g, c.startRow, c.startColumn, 1).size(), c.groupSize);
    }
}

TEST(BoardRules, TheLeftmostLowestGroupComesFirstInBoardOrder) {
    KindGrid g = boardOf({
        "...222",
        "3..4..",
        "3..4..",
        "3..4..",
    });
    auto first = BoardRules::nextGroup(g);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], (Cell{0, 0}));  // the column-0 group of 3s, from its lowest stone
    EXPECT_EQ(first[2], (Cell{2, 0}));

    g = boardOf({".2....", "122..."});  // column 0 has a lone 1; column 1 starts the 2s
    auto twos = BoardRules::nextGroup(g);
    // The cells come sorted by row, then column, not in the order a search would walk them.
    EXPECT_EQ(twos, (std::vector<Cell>{{0, 1}, {0, 2}, {1, 1}}));
}

TEST(BoardRules, ShapeCodesOfRealGroups) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int code;
    };
    // A full bottom row of four decides the code even with stones above it, while one stone
    // hanging under a square turns code 1 into 0.
    const Case cases[] = {
        {"three in a row", {"111..."}, 0},
        {"T pointing up", {".1....", "111..."}, 5},
        {"T pointing down", {"111...", ".1...."}, 6},
        {"S", {"11....", ".11..."}, 7},
        {"Z", {".11...", "11...."}, 8},
        {"one under the right end", {"111...", "..1..."}, 9},
        {"one on the right end", {"..1...", "111..."}, 10},
        {"five in the bottom row", {"11111."}, 3},
        {"four in the bottom row", {"1111.."}, 2},
        {"four in a row with more on top", {"1..1..", "1111.."}, 2},
        {"square", {"11....", "11...."}, 1},
        {"two by three", {"111...", "111..."}, 1},
        {"four upright", {"1.....", "1.....", "1.....", "1....."}, 4},
        {"L of four", {"1.....", "1.....", "11...."}, 0},
        {"lifted square", {"11....", "11....", ".1...."}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KindGrid g = boardOf(c.rows);
        auto group = BoardRules::nextGroup(g);
        ASSERT_EQ(group.size(), cellsOf(g, 1).size());  // the whole shape is one group
        EXPECT_EQ(BoardRules::shapeCode(group), c.code);
    }
}

TEST(BoardRules, NoiseIsTheIntegerHashInRange) {
    // Known values of the hash, worked out by hand from its formula.
    EXPECT_FLOAT_EQ(BoardRules::noise(0, 0), 1.0f - 1376312589.0f / 1073741824.0f);
    // With y = 3x this also covers negative arguments, down to (-50, -150).
    for (int x = -50; x < 50; ++x) {
        float v = BoardRules::noise(x, 3 * x);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
    }
    EXPECT_EQ(BoardRules::noise(17, 4), BoardRules::noise(17, 4));
    EXPECT_NE(BoardRules::noise(17, 4), BoardRules::noise(4, 17));
}

TEST(BoardRules, ShapeRollMakesMostlyPairs) {
    struct Case {
        int roll, topType;
        bool pair;
    };
    // The last roll that gives a pair is 93 for top types 2 and 3, and 98 for top type 12.
    for (const Case& c :
         {Case{93, 2, true}, Case{94, 2, false}, Case{93, 3, true}, Case{94, 3, false},
          Case{98, 12, true}, Case{99, 12, false}, Case{0, 2, true}, Case{200, 12, false}}) {
        EXPECT_EQ(BoardRules::rollIsPair(c.roll, c.topType), c.pair) << c.roll << " " << c.topType;
    }
}

}  // namespace
