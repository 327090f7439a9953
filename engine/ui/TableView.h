#pragma once
// TableView: a scroll view of cells in one column (or row) that only makes the cells in view.
//
// The data source tells how many cells there are, how large each is and fills a cell for an
// index, reusing one from dequeueCell() when it can. Only cells that overlap the viewport are
// children of the container; cells that scroll out go back to the reuse queue. Vertically,
// cell 0 is at the top (TopDown) or at the bottom (BottomUp); horizontally it is at the left.
// The container is at least as long as the viewport, so a short table starts at its cell 0 end.
//
// The table sets each cell's position, anchor (0, 0) and content size (its cell size).
//
// Touches: a press on a cell highlights it; moving beyond the tap slop or lifting the finger
// unhighlights it; a tap (lifted on the same cell without leaving the slop) reports
// tableCellTouched. The delegate is the scroll view's delegate: a TableViewDelegate hears
// these as well as the scrolling.
//
// A table that places its cells otherwise (a grid) overrides the layout hooks together; the
// table keeps doing the loading, reuse and touches.

#include <map>
#include <utility>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "engine/ui/TableViewCell.h"

namespace engine {

class TableView;

// What the table shows: the number of cells, their sizes and the cells themselves.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of one cell; by default every cell is cellSizeForTable().
    virtual Size tableCellSizeForIndex(TableView* table, size_t) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView*) { return Size(); }
    // The cell for `idx`, from table->dequeueCell() or new. Null leaves that place empty.
    virtual RefPtr<TableViewCell> tableCellAtIndex(TableView* table, size_t idx) = 0;
    virtual size_t numberOfCellsInTableView(TableView* table) = 0;
};

// Hears the taps and highlights of cells, and the scrolling like any scroll view delegate.
class TableViewDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override {}
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView*, TableViewCell*) {}
    virtual void tableCellUnhighlight(TableView*, TableViewCell*) {}
};

enum class TableViewFillOrder { TopDown, BottomUp };

class TableView : public ScrollView {
public:
    // Vertical by default; the data source is not owned and may be set later.
    static RefPtr<TableView> create(TableViewDataSource* dataSource, Size viewSize);

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    // Horizontal lays the cells out in a row, Vertical in a column (Both counts as Vertical).
    // A change lays the cells out again, from cell 0.
    void setDirection(ScrollViewDirection direction) override;
    // A change lays the cells out again, from cell 0.
    void setVerticalFillOrder(TableViewFillOrder order);
    TableViewFillOrder getVerticalFillOrder() const { return fillOrder_; }

    // Asks the data source again for everything. The cells in view stay where they are (seen
    // from cell 0's end) as far as the new length allows; the first load shows cell 0.
    void reloadData();
    // Asks the data source again for one cell, if it is in view.
    void updateCellAtIndex(size_t idx);
    // A cell waiting for reuse, or null; it leaves the queue.
    RefPtr<TableViewCell> dequeueCell();
    // The cell showing `idx`, or null when that cell is not in view.
    TableViewCell* cellAtIndex(size_t idx) const;
    size_t getNumberOfCells() const { return count_; }

    // Loads the data on the first entry if reloadData() has not been called yet.
    void onEnter() override;

protected:
    bool touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    void offsetChanged() override;

    // --- layout hooks; the defaults lay the cells end to end along the direction.
    // Called by reloadData once getNumberOfCells() is known: asks the data source for the sizes
    // it needs and returns the container's content size.
    virtual Size measureCells();
    // The lower-left corner of cell idx in the container (idx < getNumberOfCells()).
    virtual Vec2 cellPosition(size_t idx) const;
    virtual Size cellSize(size_t idx) const;
    // The cells that overlap the viewport at the current offset, as [first, last).
    virtual std::pair<size_t, size_t> visibleRange() const;
    // The cell whose place holds a point of the container, or kNoIndex.
    virtual size_t indexAtPoint(Vec2 containerPoint) const;
    // Ends the press on the highlighted cell, if any, telling the delegate.
    void unhighlight();

private:
    bool vertical() const { return getDirection() != ScrollViewDirection::Horizontal; }
    TableViewDelegate* tableDelegate() const;
    // The cell covering `distance` from cell 0's end, or kNoIndex.
    size_t indexAt(float distance) const;
    // The cell under a point in world space, or null.
    TableViewCell* cellAt(Vec2 worldPoint) const;
    // The visible stretch of the container, measured from cell 0's end.
    std::pair<float, float> visibleSpan() const;
    float distanceFromStart(Vec2 containerPoint) const;
    void layoutVisibleCells();
    void recycle(size_t idx);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewFillOrder fillOrder_ = TableViewFillOrder::TopDown;
    size_t count_ = 0;
    // starts_[i] is where cell i begins along the table; starts_[count_] is the total length.
    std::vector<float> starts_;
    std::vector<Size> sizes_;
    float length_ = 0.0f;
    bool loaded_ = false;
    bool laying_ = false;
    std::map<size_t, RefPtr<TableViewCell>> used_;
    std::vector<RefPtr<TableViewCell>> free_;
    RefPtr<TableViewCell> touched_;
    int touchedId_ = -1;
};

}  // namespace engine
