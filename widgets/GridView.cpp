/*
 * Converts between cell indices, lines of cells and container points for a table with several
 * cells to a line. Lines follow one another along the scrolling, and across() is how many cells
 * each holds. measureCells takes the cell size from the data source and returns the content size;
 * cellPosition, visibleRange and indexAtPoint work from that cell size, so a load has to come
 * first. Where a count is below 1 or a needed cell side is 0, the lookups fall back to 0 or to no
 * cell instead of dividing by zero.
 */
#include "widgets/GridView.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
// A usable cell side: finite and positive, else 0 (which lays out nothing).
float side(float v) {
    return std::isfinite(v) && v > 0 ? v : 0.0f;
}

// The whole number of `step`s in `distance`, rounded down; far-off points stay within a long.
long stepsIn(float distance, float step) {
    // Floor rather than a plain cast, so half a step before the start is -1 and not 0. The step
    // must be above 0, which the callers check first.
    const double q = std::floor(static_cast<double>(distance) / step);
    if (!(q > -1e9)) return -1000000000L;  // NaN lands here too
    return static_cast<long>(std::min(q, 1e9));
}
}  // namespace

RefPtr<GridView> GridView::create(TableViewDataSource* dataSource, Size viewSize,
                                  RefPtr<Node> container) {
    auto grid = makeRef<GridView>();
    grid->setViewSize(viewSize);
    if (container) {
        grid->setContainer(std::move(container));
    } else {
        grid->getContainer()->setContentSize(viewSize);
    }
    grid->setDirection(ScrollViewDirection::Vertical);
    grid->setDataSource(dataSource);
    return grid;
}

void GridView::setColumnCount(int columns) {
    if (columns == columns_) return;
    columns_ = columns;
    // A horizontal grid does not use the column count for its layout, so there the new value is
    // just stored.
    if (vertical()) relayout();
}

void GridView::setRowCount(int rows) {
    if (rows == rows_) return;
    rows_ = rows;
    if (!vertical()) relayout();
}

void GridView::relayout() {
    // Before the first load there is nothing to lay out; the load will use the new count.
    if (measured_) reloadData();
}

// --- rows and columns

long GridView::lines() const {
    const long a = across();
    if (a < 1) return 0;
    const auto n = static_cast<long>(getNumberOfCells());
    // Rounds up so that a part-filled line counts: 7 cells at 3 to a line give (7 + 2) / 3 = 3.
    return (n + a - 1) / a;
}

long GridView::rowOfIndex(long idx) const {
    if (idx < 0) return kInvalidIndex;
    if (across() < 1) return 0;
    // With 3 cells to a line, index 7 is row 2, column 1 in a vertical grid and row 1, column 2 in
    // a horizontal one. The index is not checked against the number of cells.
    return vertical() ? idx / columns_ : idx % rows_;
}

long GridView::colOfIndex(long idx) const {
    if (idx < 0) return kInvalidIndex;
    if (across() < 1) return 0;
    return vertical() ? idx % columns_ : idx / rows_;
}

long GridView::maxRowIdx() const {
    // Held at 0 or more, so the clamp in rowFromOffset has a valid range even with no cells.
    return vertical() ? std::max(lines() - 1, 0L) : std::max(rows_ - 1, 0);
}

long GridView::maxColIdx() const {
    return vertical() ? std::max(columns_ - 1, 0) : std::max(lines() - 1, 0L);
}

float GridView::rowDistance(Vec2 point) const {
    if (getVerticalFillOrder() == TableViewFillOrder::BottomUp) return point.y;
    // y grows upwards, so the distance from the top is what remains of the height: y 250 in a
    // content 300 high lies 50 down.
    return getContainer()->getContentSize().height - point.y;
}

long GridView::rowFromOffset(Vec2 point) const {
    if (cellSize_.height <= 0) return 0;
    return std::clamp(stepsIn(rowDistance(point), cellSize_.height), 0L, maxRowIdx());
}

long GridView::colFromOffset(Vec2 point) const {
    if (cellSize_.width <= 0) return 0;
    return std::clamp(stepsIn(point.x, cellSize_.width), 0L, maxColIdx());
}

long GridView::indexFromOffset(Vec2 point) const {
    const auto n = static_cast<long>(getNumberOfCells());
    if (n == 0 || across() < 1 || cellSize_.width <= 0 || cellSize_.height <= 0) {
        return kInvalidIndex;
    }
    long row = std::max(stepsIn(rowDistance(point), cellSize_.height), 0L);
    long col = std::max(stepsIn(point.x, cellSize_.width), 0L);
    // Past the side of the grid that does not scroll is still the last column (row), not the
    // start of the next row (column). Lines past n are past the last cell anyway; capping them
    // keeps far-off points from overflowing.
    long idx;
    if (vertical()) {
        col = std::min(col, static_cast<long>(columns_) - 1);
        idx = col + columns_ * std::min(row, n);
    } else {
        row = std::min(row, static_cast<long>(rows_) - 1);
        idx = row + rows_ * std::min(col, n);
    }
    // The last line may have empty places: with 7 cells in 3 columns, row 2, column 2 works out as
    // index 8, which is no cell.
    return idx < n ? idx : kInvalidIndex;
}

// --- layout

Size GridView::measureCells() {
    measured_ = true;
    // Cleared first, so a source with no cells does not keep the size from an earlier load.
    cellSize_ = Size();
    if (getNumberOfCells() > 0 && getDataSource()) {
        const Size s = getDataSource()->tableCellSizeForIndex(this, 0);
        cellSize_ = Size(side(s.width), side(s.height));
    }
    const long a = across();
    if (a < 1) return Size();
    const Size view = getViewSize();
    const auto l = static_cast<float>(lines());
    const auto fa = static_cast<float>(a);
    if (vertical()) {
        // Never shorter than the view along the scrolling. In a view 200 high, 7 cells of 100 by
        // 100 in 3 columns give 300 by 300, while 3 cells give 300 by 200.
        return Size(fa * cellSize_.width, std::max(view.height, l * cellSize_.height));
    }
    return Size(std::max(view.width, l * cellSize_.width), fa * cellSize_.height);
}

Vec2 GridView::cellPosition(size_t idx) const {
    const auto i = static_cast<long>(idx);
    const float x = static_cast<float>(colOfIndex(i)) * cellSize_.width;
    const float down = static_cast<float>(rowOfIndex(i)) * cellSize_.height;
    if (getVerticalFillOrder() == TableViewFillOrder::BottomUp) return Vec2(x, down);
    // The position is the cell's lower left corner, hence the extra cell height taken off: row 1
    // of 100-high cells in a content 300 high stands at y 100.
    return Vec2(x, getContainer()->getContentSize().height - down - cellSize_.height);
}

std::pair<size_t, size_t> GridView::visibleRange() const {
    const long n = static_cast<long>(getNumberOfCells());
    const long l = lines();
    const float step = vertical() ? cellSize_.height : cellSize_.width;
    if (n == 0 || l == 0 || step <= 0) return {0, 0};
    const Vec2 o = getContentOffset();
    const Size view = getViewSize();
    // The viewport's stretch along the scrolling, measured from row (column) 0's edge.
    float lo = -o.x, hi = view.width - o.x;
    if (vertical()) {
        if (getVerticalFillOrder() == TableViewFillOrder::BottomUp) {
            lo = -o.y;
            hi = view.height - o.y;
        } else {
            const float height = getContainer()->getContentSize().height;
            lo = height + o.y - view.height;
            hi = height + o.y;
        }
    }
    // Written as negated comparisons so that a NaN offset also ends with an empty range.
    if (!(hi > 0) || !(lo < static_cast<float>(l) * step)) return {0, 0};
    const long first = std::max(stepsIn(lo, step), 0L);
    // The last line that starts before hi.
    const long last = std::min(static_cast<long>(std::ceil(hi / step)) - 1, l - 1);
    if (last < first) return {0, 0};
    const long a = across();
    // The end is exclusive, and whole lines are returned, cut at the cell count. Top down with 7
    // cells in 3 columns, rows 100 high, content 300 and view 200, offset 0 gives lo 100 and hi
    // 300: rows 1 and 2, so the range is 3 to 7.
    return {static_cast<size_t>(first * a), static_cast<size_t>(std::min(n, (last + 1) * a))};
}

size_t GridView::indexAtPoint(Vec2 p) const {
    const long a = across();
    if (a < 1 || cellSize_.width <= 0 || cellSize_.height <= 0) return TableViewCell::kNoIndex;
    const float down = rowDistance(p);
    // Stricter than indexFromOffset: a point outside the grid's sides hits no cell instead of
    // counting as in the nearest one.
    if (!(p.x >= 0) || !(down >= 0)) return TableViewCell::kNoIndex;
    const long col = stepsIn(p.x, cellSize_.width);
    const long row = stepsIn(down, cellSize_.height);
    if ((vertical() ? col : row) >= a) return TableViewCell::kNoIndex;
    const long idx = vertical() ? col + a * row : row + a * col;
    return idx < static_cast<long>(getNumberOfCells()) ? static_cast<size_t>(idx)
                                                       : TableViewCell::kNoIndex;
}

// --- scrolling and touches

void GridView::scrollToCell(long index, bool toTop) {
    // cellPosition needs the cell size and the content height, and both come from a load.
    if (!measured_ && getDataSource()) reloadData();
    if (index < 0 || index >= static_cast<long>(getNumberOfCells())) return;
    const Vec2 at = cellPosition(static_cast<size_t>(index));
    const Size view = getViewSize();
    Vec2 offset = getContentOffset();
    const bool toStart = index == 0 || toTop;
    if (vertical()) {
        // A cell's bottom shows at at.y + offset.y in the view. The first case puts its top at the
        // view's height, the second puts its bottom at one cell height.
        offset.y = toStart ? view.height - at.y - cellSize_.height : cellSize_.height - at.y;
    } else {
        offset.x = toStart ? -at.x : view.width - at.x - 2 * cellSize_.width;
    }
    setContentOffset(offset);
}

void GridView::touchMoved(const Touch& touch) {
    if (scrollable_) {
        TableView::touchMoved(touch);
        return;
    }
    // Held still: only a press that wanders off as a drag would is dropped.
    if ((touch.getLocation() - touch.getStartLocation()).length() > kTapSlop) unhighlight();
}
