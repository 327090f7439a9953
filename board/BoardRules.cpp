/*
 * Finds groups of equal stones on a grid of kinds and gives the shape of a group a code. The
 * searches spread through the four side neighbours and keep groups of three or more: groupAt
 * builds on dfs, while nextGroup labels the whole board in one pass. shapeCode moves a group's
 * cells into the corner of a 5 x 5 grid and takes the first fit from a fixed table. Only that
 * table outlives a call, so equal input gives equal output.
 */
#include "board/BoardRules.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace board {

namespace {
using Pattern = BoardRules::Pattern;

// Rows and columns must be 0 to 4, as nothing checks them here. Row 0 is the lowest, so the lists
// read upside down: {0,0}, {0,1}, {0,2}, {1,1} is a row of three with a stone above its middle.
Pattern patternOf(std::initializer_list<std::pair<int, int>> cells) {
    Pattern p{};
    for (auto [r, c] : cells) p[r][c] = 1;
    return p;
}

// An exact shape must equal the whole group, so one extra stone spoils it; the others need only be
// contained in it.
struct Shape {
    bool exact;
    Pattern pattern;
    int code;
};

// Tested in this order; the first match wins.
const std::vector<Shape>& shapes() {
    // The row of five stands before the row of four because a group holding five also holds four,
    // and would otherwise get code 2 instead of 3.
    static const std::vector<Shape> table = {
        {true, patternOf({{0, 0}, {0, 1}, {0, 2}, {1, 1}}), 5},
        {true, patternOf({{0, 1}, {1, 0}, {1, 1}, {1, 2}}), 6},
        {true, patternOf({{0, 1}, {0, 2}, {1, 0}, {1, 1}}), 7},
        {true, patternOf({{0, 0}, {0, 1}, {1, 1}, {1, 2}}), 8},
        {true, patternOf({{0, 2}, {1, 0}, {1, 1}, {1, 2}}), 9},
        {true, patternOf({{0, 0}, {0, 1}, {0, 2}, {1, 2}}), 10},
        {false, patternOf({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}), 3},
        {false, patternOf({{0, 0}, {0, 1}, {0, 2}, {0, 3}}), 2},
        {false, patternOf({{0, 0}, {0, 1}, {1, 0}, {1, 1}}), 1},
        {false, patternOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), 4},
    };
    return table;
}
}  // namespace

int BoardRules::dfs(const KindGrid& kinds, int row, int column, int type, VisitGrid& visited) {
    // An explicit stack: the board is tiny, but the search must not depend on recursion depth.
    int count = 0;
    // The start cell is left unmarked. It is counted when a neighbour of the same kind looks back
    // at it, which is why a lone stone gives 0. The caller must pass a cleared visit grid, since
    // marked cells are skipped.
    std::vector<Cell> stack{{row, column}};
    const int dr[4] = {1, -1, 0, 0};
    const int dc[4] = {0, 0, -1, 1};
    while (!stack.empty()) {
        Cell at = stack.back();
        stack.pop_back();
        for (int i = 0; i < 4; ++i) {
            int r = at.row + dr[i], c = at.column + dc[i];
            if (!okValue(r, c) || kinds[r][c] != type || visited[r][c]) continue;
            // Marking before the push keeps a cell from being counted twice when two of its
            // neighbours reach it.
            visited[r][c] = true;
            ++count;
            stack.push_back({r, c});
        }
    }
    return count;
}

// The start cell's own kind is not compared with the type, so callers pass the kind found there,
// as firstGroupInColumn does. Type 0 is refused because empty cells would otherwise join up as a
// group.
std::vector<Cell> BoardRules::groupAt(const KindGrid& kinds, int row, int column, int type) {
    if (!okValue(row, column) || type <= 0) return {};
    VisitGrid visited{};
    if (dfs(kinds, row, column, type, visited) <= 2) return {};
    std::vector<Cell> out;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (visited[r][c]) out.push_back({r, c});
        }
    }
    return out;
}

std::vector<Cell> BoardRules::firstGroupInColumn(const KindGrid& kinds, int column) {
    for (int r = 0; r < kRows; ++r) {
        if (kinds[r][column] == 0) continue;
        auto g = groupAt(kinds, r, column, kinds[r][column]);
        if (g.size() > 2) return g;
    }
    return {};
}

std::vector<Cell> BoardRules::nextGroup(const KindGrid& kinds) {
    // The same answer as asking every column in turn, in one labelling pass: each stone gets
    // the number of its connected group, then the first stone (by column, then row) of a group
    // of three or more names the group.
    std::array<std::array<int, kColumns>, kRows> label{};
    // Labels start at 1, with 0 meaning unlabelled, so 54 lone stones would need index 54 and one
    // entry more than the board has cells.
    std::array<int, kRows * kColumns + 1> size{};
    std::array<Cell, kRows * kColumns> stack{};
    int groups = 0;
    const int dr[4] = {1, -1, 0, 0};
    const int dc[4] = {0, 0, -1, 1};
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (kinds[r][c] == 0 || label[r][c] != 0) continue;
            const int id = ++groups;
            size_t top = 0;
            stack[top++] = {r, c};
            // A cell is labelled as it is pushed, so it enters the stack at most once and 54
            // places are enough.
            label[r][c] = id;
            while (top > 0) {
                const Cell at = stack[--top];
                ++size[id];
                for (int i = 0; i < 4; ++i) {
                    const int nr = at.row + dr[i], nc = at.column + dc[i];
                    if (!okValue(nr, nc) || label[nr][nc] != 0 || kinds[nr][nc] != kinds[r][c]) {
                        continue;
                    }
                    label[nr][nc] = id;
                    stack[top++] = {nr, nc};
                }
            }
        }
    }
    // Column order decides before height: a group touching column 0 at row 5 is taken ahead of one
    // that starts in column 1 at row 0.
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            const int id = label[r][c];
            if (id == 0 || size[id] < 3) continue;
            std::vector<Cell> out;
            out.reserve(static_cast<size_t>(size[id]));
            for (int rr = 0; rr < kRows; ++rr) {
                for (int cc = 0; cc < kColumns; ++cc) {
                    if (label[rr][cc] == id) out.push_back({rr, cc});
                }
            }
            return out;
        }
    }
    return {};
}

int BoardRules::minRow(const std::vector<Cell>& group) {
    int m = 100;
    for (auto& c : group) m = std::min(m, c.row);
    return m;
}

int BoardRules::minColumn(const std::vector<Cell>& group) {
    int m = 100;
    for (auto& c : group) m = std::min(m, c.column);
    return m;
}

bool BoardRules::checkSameArray(const Pattern& a, const Pattern& b) {
    return a == b;
}

bool BoardRules::checkArray(const Pattern& a, const Pattern& b) {
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            if (b[r][c] == 1 && a[r][c] != 1) return false;
        }
    }
    return true;
}

// The group is measured from its lowest row and leftmost column, so its place on the board does
// not matter. Cells (2,3), (2,4), (3,3), (3,4) become (0,0), (0,1), (1,0), (1,1) and give code 1.
// A larger group that fits no pattern from that corner gives 0.
int BoardRules::shapeCode(const Cell* first, const Cell* last) {
    if (last - first < 4) return 0;
    int r0 = 100, c0 = 100;
    for (const Cell* c = first; c != last; ++c) {
        r0 = std::min(r0, c->row);
        c0 = std::min(c0, c->column);
    }
    Pattern g{};
    for (const Cell* it = first; it != last; ++it) {
        const Cell& cell = *it;
        int r = cell.row - r0, c = cell.column - c0;
        // Cells beyond the 5 x 5 grid are dropped, so a row of six still matches the row of five.
        if (r >= 0 && r < 5 && c >= 0 && c < 5) g[r][c] = 1;
    }
    for (const Shape& s : shapes()) {
        if (s.exact ? checkSameArray(g, s.pattern) : checkArray(g, s.pattern)) return s.code;
    }
    return 0;
}

float BoardRules::noise(int x, int y) {
    // 32-bit wrap-around arithmetic, done unsigned so the overflow is defined.
    uint32_t n = static_cast<uint32_t>(x) + 57u * static_cast<uint32_t>(y);
    n = (n << 13) ^ n;
    // The mask leaves 0 to 2^31 - 1; dividing by 2^30 gives 0 to 2, and taking that from 1 lands
    // in [-1, 1]. For (0, 0) v is 1376312589, so the result is about -0.28.
    uint32_t v = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
    return 1.0f - static_cast<float>(v) / 1073741824.0f;
}

}  // namespace board
