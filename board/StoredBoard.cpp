/*
 * Turns JSON text or ready rows into a checked StoredBoard, or into nullopt and a message. parse()
 * settles only the shape, arrays of integers, and hands its rows to fromRows(), which applies the
 * limits on size, kind and lock. The first fault ends the check, and the board is built only after
 * the last cell has passed.
 */
#include "board/StoredBoard.h"

#include <cstdio>

#include "data/JSONLoad.h"

namespace board {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Takes indices from 0 and prints them from 1: where(0, 2) gives "row 1, cell 3".
std::string where(size_t row, size_t column) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "row %zu, cell %zu", row + 1, column + 1);
    return buf;
}
}  // namespace

std::optional<StoredBoard> StoredBoard::parse(std::string_view text, std::string& error) {
    // substr() stops at the end of the text, so one shorter than the mark simply compares unequal.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    rapidjson::Document doc;
    if (!JSONLoad::parse(text, doc) || !doc.IsArray()) {
        error = "the board is not a JSON array of rows";
        return std::nullopt;
    }
    Rows rows;
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
        const auto& row = doc[i];
        if (!row.IsArray()) {
            error = "every row of the board must be an array of cells (row " +
                    std::to_string(i + 1) + ")";
            return std::nullopt;
        }
        std::vector<int> cells;
        for (rapidjson::SizeType j = 0; j < row.Size(); ++j) {
            // IsInt() also refuses 101.0 and numbers beyond the int range; GetInt() below may only
            // be called once it has passed.
            if (!row[j].IsInt()) {
                error = "board cells are lock x 100 + kind (kinds 0..12, locks 0..9); " +
                        where(i, j) + " is not an integer";
                return std::nullopt;
            }
            cells.push_back(row[j].GetInt());
        }
        rows.push_back(std::move(cells));
    }
    return fromRows(std::move(rows), error);
}

std::optional<StoredBoard> StoredBoard::fromRows(Rows rowsTopFirst, std::string& error) {
    // Only upper limits are tested, so a board without rows and a row without cells both pass.
    if (rowsTopFirst.size() > static_cast<size_t>(kMaxRows)) {
        error = "the board has more than 9 rows";
        return std::nullopt;
    }
    for (size_t i = 0; i < rowsTopFirst.size(); ++i) {
        const auto& row = rowsTopFirst[i];
        if (row.size() > static_cast<size_t>(kMaxColumns)) {
            error = "the board has more than 6 cells in row " + std::to_string(i + 1);
            return std::nullopt;
        }
        for (size_t j = 0; j < row.size(); ++j) {
            const int c = row[j];
            // 305 splits into kind 5 and lock 3. 113 is refused for kind 13, 1001 for lock 10.
            // Division rounds towards zero, so -5 would give kind -5 and lock 0 and slip under
            // both limits; hence the separate test of c.
            const int kind = c % 100, lock = c / 100;
            if (c < 0 || kind > kMaxKind || lock > kMaxLock) {
                error = "board cells are lock x 100 + kind (kinds 0..12, locks 0..9); " +
                        where(i, j) + " holds " + std::to_string(c);
                return std::nullopt;
            }
            // Runs after the range test, so 1000 is reported for its lock of 10 and 300 for its
            // missing stone.
            if (kind == 0 && lock > 0) {
                error = "board cells are lock x 100 + kind, and a lock needs a stone; " +
                        where(i, j) + " holds " + std::to_string(c);
                return std::nullopt;
            }
        }
    }
    StoredBoard board;
    // On success `error` keeps whatever it held before, so a caller must go by the returned
    // optional, not by the text.
    board.rows_ = std::move(rowsTopFirst);
    return board;
}

}  // namespace board
