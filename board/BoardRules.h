#pragma once
// BoardRules: the rules of the board that need no scene: the group search, the shape codes of a
// group, the piece-shape roll and the noise of the shakes.
//
// The board is 9 rows by 6 columns, row 0 at the bottom, column 0 on the left. A kind of 0 is an
// empty cell. The play screen keeps its stones in a matrix and hands the kinds to these
// functions; tests call them with tables of boards.

#include <array>
#include <vector>

namespace board {

constexpr int kRows = 9;
constexpr int kColumns = 6;

using KindGrid = std::array<std::array<int, kColumns>, kRows>;
using VisitGrid = std::array<std::array<bool, kColumns>, kRows>;

struct Cell {
    int row = 0;
    int column = 0;
    bool operator==(const Cell& o) const { return row == o.row && column == o.column; }
};

class BoardRules {
public:
    static bool okValue(int row, int column) {
        return row >= 0 && row < kRows && column >= 0 && column < kColumns;
    }

    // The group search from a cell: every neighbour (up, down, left, right) of `type` not yet
    // visited is visited and counted, and the search goes on from it. The start cell is not
    // visited beforehand, so a lone stone counts 0 and a group of n >= 2 stones counts n.
    static int dfs(const KindGrid& kinds, int row, int column, int type, VisitGrid& visited);

    // The cells of the group through (row, column) when it has three or more stones, in board
    // order (row by row from row 0, each row from column 0); empty otherwise.
    static std::vector<Cell> groupAt(const KindGrid& kinds, int row, int column, int type);

    // The first group of a column: its stones from row 0 upwards, the first with a group.
    static std::vector<Cell> firstGroupInColumn(const KindGrid& kinds, int column);
    // The group settling takes next: the first column from the left that has one.
    static std::vector<Cell> nextGroup(const KindGrid& kinds);

    // The shape code 0..10 of a group (fewer than four stones: 0).
    static int shapeCode(const Cell* first, const Cell* last);
    static int shapeCode(const std::vector<Cell>& group) {
        return shapeCode(group.data(), group.data() + group.size());
    }

    // 5 x 5 grids, row 0 = the group's lowest row.
    using Pattern = std::array<std::array<int, 5>, 5>;
    static bool checkSameArray(const Pattern& a, const Pattern& b);
    // Every cell set in the pattern b is set in a.
    static bool checkArray(const Pattern& a, const Pattern& b);
    // 100 for an empty group.
    static int minRow(const std::vector<Cell>& group);
    static int minColumn(const std::vector<Cell>& group);

    // The integer value-noise hash the shakes use, in [-1, 1].
    static float noise(int x, int y);

    // Whether a shape roll makes a pair (else a block): roll <= 92 + topType / 2.
    static bool rollIsPair(int roll, int topType) { return roll <= 92.0 + topType / 2.0; }
};

}  // namespace board
