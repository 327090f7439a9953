/*
 * Checks how a stored board is read from JSON text and what a round makes of it. One test feeds
 * texts to the parser and expects either a board or a message naming the trouble. The other loads
 * a parsed board into a round, then reads back its cells, its events and the top of its ladder.
 * The parser hands back an empty result on failure, so the result is tested before use.
 */
#include "board/StoredBoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Round.h"

using board::Round;
using board::RoundSetup;
using board::StoredBoard;

namespace {

TEST(StoredBoard, TextsAreCheckedCellByCell) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // a part of the message; null for a board taken
    };
    // The board cases set the accepted limits: nine rows and six cells a row, while shorter rows,
    // an empty row and a leading byte-order mark are all taken.
    const Case cases[] = {
        {"a full board", "[[1,2,3,4,5,6],[7,8,9,10,11,12],[101,212,905,0,0,0]]", nullptr},
        {"nine rows", "[[1],[1],[1],[1],[1],[1],[1],[1],[1]]", nullptr},
        {"ten rows", "[[1],[1],[1],[1],[1],[1],[1],[1],[1],[1]]", "9 rows"},
        {"seven cells in a row", "[[1,2],[1,2,3,4,5,6,7]]", "6 cells in row 2"},
        {"a lock on nothing", "[[100]]", "a lock needs a stone"},
        {"a lock of 2 on nothing", "[[1,200]]", "row 1, cell 2"},
        {"kind 13", "[[1013]]", "1013"},
        {"lock 10", "[[0,1000]]", "1000"},
        {"a negative cell", "[[3,-1]]", "-1"},
        {"a word", R"([[1,"x"]])", "board cells"},
        {"a fraction", "[[1.5]]", "board cells"},
        {"not an array", R"({"rows":[[1]]})", "array"},
        {"rows that are not arrays", "[1,2,3]", "row 1"},
        {"no JSON at all", "[[1,2]", "array"},
        {"a byte-order mark first", "\xEF\xBB\xBF[[1,2]]", nullptr},
        {"short rows and few rows", "[[5],[],[1,2]]", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto board = StoredBoard::parse(c.text, error);
        // A null here must end the pass, as the search below needs a real string.
        if (!c.error) {
            EXPECT_TRUE(board) << error;
            continue;
        }
        EXPECT_FALSE(board);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(StoredBoard, TheLastStoredRowIsTheBottomAndTheLadderRisesToTheLargestKind) {
    std::string error;
    const auto stored = StoredBoard::parse("[[0,9],[4,205,6],[7,8,3]]", error);
    ASSERT_TRUE(stored) << error;
    EXPECT_EQ(stored->rows().size(), 3u);

    Round round;
    const board::RoundEvents events = round.loadFirstMatrix(*stored);
    const int kinds[3][3] = {{7, 8, 3}, {4, 5, 6}, {0, 9, 0}};  // board rows 0, 1, 2
    for (int r = 0; r < Round::rows; ++r) {
        for (int c = 0; c < Round::columns; ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            // The text's last row, 7 8 3, lands on board row 0. The short row [0,9] leaves its
            // third cell empty, and so is everything outside the 3 by 3 corner.
            EXPECT_EQ(round.at(r, c).type, r < 3 && c < 3 ? kinds[r][c] : 0);
        }
    }
    // The stored 205 splits into lock 2 and kind 5; the plain 4 beside it has no lock.
    EXPECT_EQ(round.at(1, 1).levelStone, 2);
    EXPECT_EQ(round.at(1, 0).levelStone, 0);

    EXPECT_EQ(round.topType(), 9);
    std::vector<int> unlocked;
    for (const auto& e : events) {
        if (const auto* k = std::get_if<board::KindUnlocked>(&e)) {
            EXPECT_FALSE(k->byCombination);
            unlocked.push_back(k->type);
        }
    }
    // Comparing whole vectors checks the order too: kinds 3 to 9 are announced once each, rising,
    // and 1 and 2 not at all.
    EXPECT_EQ(unlocked, (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));

    // A level whose highest kind is 6 keeps its ladder there, whatever its board holds.
    Round level(RoundSetup{.mode = kGameModeCampaign, .maxType = 6});
    level.loadFirstMatrix(*stored);
    EXPECT_EQ(level.topType(), 6);
    EXPECT_EQ(level.at(2, 1).type, 9);
}

}  // namespace
