#pragma once
// GridView: a table view that lays its cells out in a grid: a fixed number of columns when it
// scrolls vertically, of rows when it scrolls horizontally. The invitation screen shows its
// friends two to a row with it.
//
// Every cell has the size the data source gives for cell 0. Vertically, cells fill a row left
// to right, then the next row; row 0 is at the container's top (TopDown, the default, as for
// the table view) or at its bottom (BottomUp). Horizontally, cells fill a column top to bottom
// (bottom to top for BottomUp), then the next column. Only the rows (or columns) in view have
// cells; those that scroll out go to the reuse queue, and the data source gets them back from
// dequeueCell() for the indices coming into view.
//
// Touches are the table view's: a press on a cell highlights it, a tap reports it touched,
// a drag unhighlights it and scrolls. With scrolling switched off (disableScroll(false)) drags
// do not scroll, and a press that wanders beyond the tap slop is unhighlighted and dropped.
//
// Indices, rows and columns are longs here; kInvalidIndex stands for "no cell".

#include "engine/ui/TableView.h"

class GridView : public engine::TableView {
public:
    static constexpr long kInvalidIndex = -1;

    // Vertical, one column and one row at first; the data source is not owned. A null
    // container gets an empty node of the view's size.
    static engine::RefPtr<GridView> create(engine::TableViewDataSource* dataSource,
                                           engine::Size viewSize,
                                           engine::RefPtr<engine::Node> container = nullptr);

    // The columns of a vertical grid and the rows of a horizontal one. Below 1 the grid lays
    // out nothing (its content size is zero). A change lays the cells out again.
    void setColumnCount(int columns);
    int getColumnCount() const { return columns_; }
    void setRowCount(int rows);
    int getRowCount() const { return rows_; }

    // The size of every cell, as the data source gave it for cell 0 at the last load.
    engine::Size getCellSize() const { return cellSize_; }

    // Where cell `idx` stands in the grid; kInvalidIndex for a negative index.
    long rowOfIndex(long idx) const;
    long colOfIndex(long idx) const;
    // The last row and column of the grid: the rows (or columns) the cells fill, at least one.
    long maxRowIdx() const;
    long maxColIdx() const;

    // `point` is a point of the container. The row and the column it falls in, clamped to the
    // grid.
    long rowFromOffset(engine::Vec2 point) const;
    long colFromOffset(engine::Vec2 point) const;
    // The cell whose place holds `point`: kInvalidIndex beyond the last cell; a point before
    // the first row or column counts as in it, and one beyond the last column of a vertical
    // grid (the last row of a horizontal one) as in that.
    long indexFromOffset(engine::Vec2 point) const;

    // True lets touch moves scroll (the default), false keeps the grid still under the finger.
    // Mind the name: the argument says whether scrolling is on.
    void disableScroll(bool scrollable) { scrollable_ = scrollable; }
    bool isScrollEnabled() const { return scrollable_; }

    // Scrolls, without animation, so that cell `index`'s row touches the top of the view (for
    // cell 0 or with `toTop`), or else so that its bottom sits one cell height above the view's
    // bottom, showing the row after it. Horizontally the same along x: its column at the left
    // edge, or its right end one cell width inside the right edge. An index that is not a cell
    // does nothing. Loads the data first if that has not happened yet.
    void scrollToCell(long index, bool toTop);

protected:
    engine::Size measureCells() override;
    engine::Vec2 cellPosition(size_t idx) const override;
    engine::Size cellSize(size_t) const override { return cellSize_; }
    std::pair<size_t, size_t> visibleRange() const override;
    size_t indexAtPoint(engine::Vec2 containerPoint) const override;
    void touchMoved(const engine::Touch& touch) override;

private:
    bool vertical() const { return getDirection() != engine::ScrollViewDirection::Horizontal; }
    // Columns (vertical) or rows (horizontal): the fixed count across the scrolling.
    long across() const { return vertical() ? columns_ : rows_; }
    // Rows (vertical) or columns (horizontal) the cells fill.
    long lines() const;
    // How far `point` lies from row 0's edge, and from column 0's.
    float rowDistance(engine::Vec2 point) const;
    void relayout();

    int columns_ = 1;
    int rows_ = 1;
    engine::Size cellSize_;
    bool scrollable_ = true;
    // The data has been loaded once, so a change of the counts lays it out again.
    bool measured_ = false;
};
