#pragma once
// StoredBoard: a board kept as numbers, as the starting boards of puzzles and campaign levels
// and the program's --board files keep it, checked once so that the round can lay it blindly.
//
// The form: a JSON array of at most 9 rows, the top row first (so the last row is the bottom
// row of the board, and fewer rows fill the board from the bottom); each row an array of at most
// 6 cells from the left, a shorter row leaving its right cells empty. A cell is an integer,
// lock level x 100 + kind: 0 is empty, kinds 1..12, lock levels 0..9, and a lock needs a stone
// (100 or 200 alone is refused). A text may start with a UTF-8 byte-order mark.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace board {

class StoredBoard {
public:
    using Rows = std::vector<std::vector<int>>;

    static constexpr int kMaxRows = 9;
    static constexpr int kMaxColumns = 6;
    static constexpr int kMaxKind = 12;
    static constexpr int kMaxLock = 9;

    // The board in a JSON text; null with a message in `error` when the text is not one.
    static std::optional<StoredBoard> parse(std::string_view text, std::string& error);
    // The same checks for rows already read (rows top first).
    static std::optional<StoredBoard> fromRows(Rows rowsTopFirst, std::string& error);

    // Rows top first, as stored.
    const Rows& rows() const { return rows_; }
    bool empty() const { return rows_.empty(); }

private:
    Rows rows_;
};

}  // namespace board
