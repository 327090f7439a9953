/*
 * Fills a scrolling container with the cells that overlap the viewport and pools the ones that
 * leave it for reuse. reloadData() asks the data source for count and sizes and builds the running
 * totals in starts_, on which cell positions, the visible range and hit tests rest. Each offset
 * change then reaches layoutVisibleCells() through offsetChanged(). The touch handlers call
 * ScrollView's first and add highlighting and taps.
 */
#include "engine/ui/TableView.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Negative, infinite or NaN sizes become 0, so starts_ never decreases, which the binary searches
// below depend on.
float length(float v) {
    return std::isfinite(v) && v > 0 ? v : 0.0f;
}
}  // namespace

RefPtr<TableView> TableView::create(TableViewDataSource* dataSource, Size viewSize) {
    auto table = makeRef<TableView>();
    table->setViewSize(viewSize);
    table->getContainer()->setContentSize(viewSize);
    table->setDirection(ScrollViewDirection::Vertical);
    table->setDataSource(dataSource);
    return table;
}

void TableView::onEnter() {
    ScrollView::onEnter();
    if (!loaded_ && dataSource_) reloadData();
}

void TableView::setDirection(ScrollViewDirection direction) {
    if (direction == ScrollViewDirection::Both) direction = ScrollViewDirection::Vertical;
    if (direction == getDirection()) return;
    ScrollView::setDirection(direction);
    if (loaded_) {
        // Cleared so that reloadData() starts at cell 0; the old offset means nothing along the
        // new axis.
        loaded_ = false;
        reloadData();
    }
}

void TableView::setVerticalFillOrder(TableViewFillOrder order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    if (loaded_) {
        loaded_ = false;
        reloadData();
    }
}

// Null both without a delegate and with one that is just a ScrollViewDelegate, so callers test the
// result.
TableViewDelegate* TableView::tableDelegate() const {
    return dynamic_cast<TableViewDelegate*>(getDelegate());
}

// --- layout

void TableView::reloadData() {
    RefPtr<TableView> keep(this);
    unhighlight();
    while (!used_.empty()) recycle(used_.begin()->first);

    Node* container = getContainer();
    const Size view = getViewSize();
    const Size oldSize = container->getContentSize();
    const Vec2 oldOffset = getContentOffset();

    count_ = dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0;
    container->setContentSize(measureCells());
    const float height = container->getContentSize().height;
    // On a first top-down load, a view of 400 over content of 1000 starts at -600, with the top
    // edges level. On a reload growing 1000 to 1200, -500 becomes -700: the container's top stays
    // at 500.
    Vec2 offset = oldOffset;
    if (!loaded_) {
        // Cell 0 in view.
        offset =
            Vec2(0, vertical() && fillOrder_ == TableViewFillOrder::TopDown ? view.height - height
                                                                            : 0.0f);
    } else if (vertical() && fillOrder_ == TableViewFillOrder::TopDown) {
        // Keep the gap between the container's top and the viewport's: what was in view stays.
        offset.y = oldOffset.y + oldSize.height - height;
    }
    loaded_ = true;
    setContentOffset(offset);
    // setContentOffset() lays out only when the offset changes, so new cells at an unchanged
    // offset need this call.
    layoutVisibleCells();
}

// starts_ gets one entry more than there are cells: sizes 50, 30 and 20 give 0, 50, 80, 100.
// length_ keeps that true extent even when the container is stretched to fill the view.
Size TableView::measureCells() {
    const Size view = getViewSize();
    sizes_.assign(count_, Size());
    starts_.assign(count_ + 1, 0.0f);
    for (size_t i = 0; i < count_; ++i) {
        const Size s = dataSource_->tableCellSizeForIndex(this, i);
        sizes_[i] = Size(length(s.width), length(s.height));
        starts_[i + 1] = starts_[i] + (vertical() ? sizes_[i].height : sizes_[i].width);
    }
    length_ = starts_[count_];
    return vertical() ? Size(view.width, std::max(length_, view.height))
                      : Size(std::max(length_, view.width), view.height);
}

Size TableView::cellSize(size_t idx) const {
    return sizes_[idx];
}

// Top-down cells are placed by their lower edge, since y points up: in a container 400 high, a
// cell spanning 50 to 80 sits at y = 320.
Vec2 TableView::cellPosition(size_t idx) const {
    if (!vertical()) return Vec2(starts_[idx], 0);
    if (fillOrder_ == TableViewFillOrder::BottomUp) return Vec2(0, starts_[idx]);
    return Vec2(0, getContainer()->getContentSize().height - starts_[idx + 1]);
}

float TableView::distanceFromStart(Vec2 p) const {
    if (!vertical()) return p.x;
    if (fillOrder_ == TableViewFillOrder::BottomUp) return p.y;
    return getContainer()->getContentSize().height - p.y;
}

std::pair<float, float> TableView::visibleSpan() const {
    const Vec2 o = getContentOffset();
    const Size view = getViewSize();
    if (!vertical()) return {-o.x, -o.x + view.width};
    if (fillOrder_ == TableViewFillOrder::BottomUp) return {-o.y, -o.y + view.height};
    const float height = getContainer()->getContentSize().height;
    return {height + o.y - view.height, height + o.y};
}

std::pair<size_t, size_t> TableView::visibleRange() const {
    const auto [lo, hi] = visibleSpan();
    if (count_ == 0 || hi <= 0 || lo >= length_) return {0, 0};
    // Cells that overlap (lo, hi): the first ending after lo up to the last starting before hi.
    const auto first = static_cast<size_t>(
        std::upper_bound(starts_.begin() + 1, starts_.end(), lo) - (starts_.begin() + 1));
    // With sizes 50, 30 and 20 and a span of 50 to 90, first counts the ends up to 50, giving 1,
    // and last counts the starts below 90, giving 3: cells 1 and 2.
    const auto last = static_cast<size_t>(std::lower_bound(starts_.begin(), starts_.end() - 1, hi) -
                                          starts_.begin());
    if (last <= first || first >= count_) return {0, 0};
    return {first, std::min(last, count_)};
}

// A distance on a boundary belongs to the later cell: with starts 0, 50, 80, 100, a distance of 50
// gives index 1. NaN and distances beyond the last cell give kNoIndex.
size_t TableView::indexAt(float distance) const {
    if (count_ == 0 || !(distance >= 0) || distance >= length_) return TableViewCell::kNoIndex;
    auto it = std::upper_bound(starts_.begin(), starts_.end(), distance);
    return static_cast<size_t>(it - starts_.begin()) - 1;
}

void TableView::layoutVisibleCells() {
    // The data source may scroll or reload the table from inside its calls; a nested pass returns
    // here and leaves the filling to the running one.
    if (laying_) return;
    laying_ = true;
    RefPtr<TableView> keep(this);
    const auto [first, last] = visibleRange();
    const bool any = first < last;
    // Indices are collected first because recycle() erases from used_, which would break the loop
    // over it.
    std::vector<size_t> gone;
    for (auto& [idx, cell] : used_) {
        if (!any || idx < first || idx >= last) gone.push_back(idx);
    }
    for (size_t idx : gone) recycle(idx);

    Node* container = getContainer();
    // count_ is checked each time round: a data source may reload the table from inside.
    for (size_t idx = first; any && idx < last && idx < count_ && dataSource_; ++idx) {
        if (used_.count(idx)) continue;
        RefPtr<TableViewCell> cell = dataSource_->tableCellAtIndex(this, idx);
        if (!cell) continue;
        // A data source that hands back a cell it did not dequeue still gets it only once.
        free_.erase(std::remove(free_.begin(), free_.end(), cell), free_.end());
        for (auto it = used_.begin(); it != used_.end(); ++it) {
            if (it->second == cell) {
                used_.erase(it);
                break;
            }
        }
        if (cell->getParent()) cell->removeFromParent();
        cell->setIdx(idx);
        cell->setAnchorPoint(Vec2(0, 0));
        cell->setContentSize(cellSize(idx));
        cell->setPosition(cellPosition(idx));
        container->addChild(cell);
        used_[idx] = cell;
    }
    laying_ = false;
}

void TableView::recycle(size_t idx) {
    auto it = used_.find(idx);
    if (it == used_.end()) return;
    RefPtr<TableViewCell> cell = it->second;
    used_.erase(it);
    // The delegate hears of the lost highlight before the cell leaves the container and is reset.
    if (cell == touched_) unhighlight();
    if (cell->getParent() == getContainer()) getContainer()->removeChild(cell.get());
    cell->reset();
    free_.push_back(std::move(cell));
}

// Sizes are not measured again. An index out of view has no cell to recycle, and its cell is
// fetched when it scrolls in.
void TableView::updateCellAtIndex(size_t idx) {
    if (idx >= count_) return;
    recycle(idx);
    layoutVisibleCells();
}

RefPtr<TableViewCell> TableView::dequeueCell() {
    if (free_.empty()) return nullptr;
    RefPtr<TableViewCell> cell = std::move(free_.back());
    free_.pop_back();
    return cell;
}

TableViewCell* TableView::cellAtIndex(size_t idx) const {
    auto it = used_.find(idx);
    return it == used_.end() ? nullptr : it->second.get();
}

void TableView::offsetChanged() {
    layoutVisibleCells();
}

// --- touches

TableViewCell* TableView::cellAt(Vec2 worldPoint) const {
    return cellAtIndex(indexAtPoint(getContainer()->convertToNodeSpace(worldPoint)));
}

size_t TableView::indexAtPoint(Vec2 p) const {
    const size_t idx = indexAt(distanceFromStart(p));
    if (idx == TableViewCell::kNoIndex) return idx;
    // Across the table, a cell narrower than the viewport only answers on itself.
    const float across = vertical() ? p.x : p.y;
    const float extent = vertical() ? sizes_[idx].width : sizes_[idx].height;
    return across >= 0 && across <= extent ? idx : TableViewCell::kNoIndex;
}

void TableView::unhighlight() {
    if (!touched_) return;
    RefPtr<TableViewCell> cell = std::move(touched_);
    // touched_ is empty before the delegate is called, so a nested call returns at once.
    touched_.reset();
    touchedId_ = -1;
    if (TableViewDelegate* d = tableDelegate()) d->tableCellUnhighlight(this, cell.get());
}

bool TableView::touchBegan(const Touch& touch) {
    if (!ScrollView::touchBegan(touch)) return false;
    if (TableViewCell* cell = cellAt(touch.getLocation())) {
        touched_ = cell;
        touchedId_ = touch.getID();
        if (TableViewDelegate* d = tableDelegate()) d->tableCellHighlight(this, cell);
    }
    return true;
}

void TableView::touchMoved(const Touch& touch) {
    // Runs first, since it updates what isTouchMoved() reports below.
    ScrollView::touchMoved(touch);
    if (touched_ && touch.getID() == touchedId_ &&
        (isTouchMoved() || isTouchTakenByScrollView(this, touch))) {
        unhighlight();
    }
}

void TableView::touchEnded(const Touch& touch) {
    ScrollView::touchEnded(touch);
    if (!touched_ || touch.getID() != touchedId_) return;
    // unhighlight() drops touched_, so this reference keeps the cell alive for the last call.
    RefPtr<TableViewCell> cell = touched_;
    // Decided before unhighlight(), whose callback may change the table. The finger must lift over
    // the cell it pressed.
    const bool tap = !isTouchMoved() && !isTouchTakenByScrollView(this, touch) &&
                     cellAt(touch.getLocation()) == cell.get();
    unhighlight();
    // Last: the delegate may tear the table down.
    if (tap) {
        if (TableViewDelegate* d = tableDelegate()) d->tableCellTouched(this, cell.get());
    }
}

void TableView::touchCancelled(const Touch& touch) {
    ScrollView::touchCancelled(touch);
    if (touch.getID() == touchedId_) unhighlight();
}

}  // namespace engine
