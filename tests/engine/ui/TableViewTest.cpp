/*
 * Runs a scrolling table of recycled cells in a headless scene and checks which cells exist, where
 * they show and what its delegate hears. One scripted object serves as both data source and
 * delegate: a test sets its count and sizes, moves the table by offset or by simulated touches,
 * then reads back the container, the cells' screen rectangles and the log. The source is plain
 * data that tells the table nothing, so a test that changes it under a live table follows with
 * reloadData. Coordinates have y growing upward, so a top-down table starts at its upper edge and
 * scrolls on as its offset rises.
 */
#include "engine/ui/TableView.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

// Cells of 100 units (or per-index sizes), counting how many it had to make and reuse.
struct Cells : TableViewDataSource, TableViewDelegate {
    Size cellSizeForTable(TableView*) override { return Size(300, 100); }
    // Indices past the end of `sizes` fall back to the fixed size, so an empty vector gives a
    // table of equal cells.
    Size tableCellSizeForIndex(TableView* t, size_t idx) override {
        return idx < sizes.size() ? sizes[idx] : cellSizeForTable(t);
    }
    RefPtr<TableViewCell> tableCellAtIndex(TableView* table, size_t idx) override {
        RefPtr<TableViewCell> cell = table->dequeueCell();
        // Counted while a null cell still means the table had none to hand back. The two counters
        // together tell how often a cell was asked for.
        cell ? ++reused : ++made;
        if (!cell) cell = TableViewCell::create();
        // Set on new and reused cells alike, so the name shows which index a cell was last filled
        // for.
        cell->setName("cell " + std::to_string(idx));
        return cell;
    }
    size_t numberOfCellsInTableView(TableView*) override { return count; }

    void tableCellTouched(TableView*, TableViewCell* cell) override {
        log.push_back("touched " + std::to_string(cell->getIdx()));
    }
    void tableCellHighlight(TableView*, TableViewCell* cell) override {
        log.push_back("highlight " + std::to_string(cell->getIdx()));
    }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override {
        log.push_back("unhighlight " + std::to_string(cell->getIdx()));
    }
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }

    size_t count = 50;
    std::vector<Size> sizes;
    int made = 0, reused = 0, scrolls = 0;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// A 300 x 450 table at (200, 300): four and a half cells in view.
class TableViewTest : public testsupport::HeadlessAppTest {
protected:
    // The table is given the address of the fixture's `cells`, so tests set count and sizes before
    // this call or reload afterwards.
    RefPtr<TableView> makeTable(TableViewFillOrder order = TableViewFillOrder::TopDown,
                                ScrollViewDirection direction = ScrollViewDirection::Vertical) {
        auto table = TableView::create(&cells, Size(300, 450));
        table->setDirection(direction);
        table->setVerticalFillOrder(order);
        table->setDelegate(&cells);
        table->setPosition(Vec2(200, 300));
        scene().addChild(table);
        return table;
    }

    // The indices of the cells in the container, sorted.
    static std::set<size_t> shown(TableView& table) {
        std::set<size_t> out;
        for (auto& child : table.getContainer()->getChildren()) {
            auto* cell = dynamic_cast<TableViewCell*>(child.get());
            if (cell) out.insert(cell->getIdx());
        }
        // A set drops duplicates, so equal sizes prove that no index is in the container twice and
        // that it holds nothing but cells.
        EXPECT_EQ(out.size(), table.getContainer()->getChildrenCount());
        return out;
    }

    // Where a cell shows on screen.
    static Rect onScreen(TableView& table, size_t idx) {
        TableViewCell* cell = table.cellAtIndex(idx);
        // A missing cell gives an empty rectangle, which makes the caller's comparison fail
        // instead of dereferencing null.
        if (!cell) return Rect();
        const Size s = cell->getContentSize();
        return cell->getNodeToWorldTransform().apply(Rect(0, 0, s.width, s.height));
    }

    Cells cells;
};

TEST_F(TableViewTest, FillOrderPutsCellZeroAtItsEnd) {
    struct Case {
        const char* name;
        TableViewFillOrder order;
        ScrollViewDirection direction;
        Rect cell0, cell1;
    };
    // The table covers y 300 to 750. Top down, cell 0 starts at 750 - 100 = 650 and cell 1 at 550;
    // bottom up they start at 300 and 400; across, x goes from 200 to 200 + 120 = 320.
    const std::vector<Case> cases = {
        {"top down",
         TableViewFillOrder::TopDown,
         ScrollViewDirection::Vertical,
         {200, 650, 300, 100},
         {200, 550, 300, 100}},
        {"bottom up",
         TableViewFillOrder::BottomUp,
         ScrollViewDirection::Vertical,
         {200, 300, 300, 100},
         {200, 400, 300, 100}},
        {"across",
         TableViewFillOrder::TopDown,
         ScrollViewDirection::Horizontal,
         {200, 300, 120, 450},
         {320, 300, 120, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool across = c.direction == ScrollViewDirection::Horizontal;
        // Assigning zero entries clears the sizes left by an earlier case, which brings back the
        // 300 x 100 default.
        cells.sizes.assign(across ? 50 : 0, Size(120, 450));
        for (size_t count : {50u, 2u}) {  // a long table and one shorter than the view
            cells.count = count;
            auto table = makeTable(c.order, c.direction);
            EXPECT_EQ(onScreen(*table, 0), c.cell0);
            EXPECT_EQ(onScreen(*table, 1), c.cell1);
            table->removeFromParent();
        }
    }
}

TEST_F(TableViewTest, OnlyVisibleCellsExistAndScrolledOutOnesAreReused) {
    auto table = makeTable();
    EXPECT_EQ(shown(*table), (std::set<size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(cells.made, 5);

    // Down the whole table a cell and a half at a time.
    for (int step = 1; step <= 30; ++step) {
        table->setContentOffset(table->getContentOffset() + Vec2(0, 150));
        // Distance scrolled from the top. The least offset is 450 - 5000 = -4550, so an offset of
        // -4400 gives 150: cell 1 is the first in view and cell 5, at 500, the last before 600.
        const float top = table->getContentOffset().y - table->minContainerOffset().y;
        const auto first = static_cast<size_t>(top / 100);
        std::set<size_t> expected;
        for (size_t i = first; i < 50 && static_cast<float>(i) * 100 < top + 450; ++i) {
            expected.insert(i);
        }
        ASSERT_EQ(shown(*table), expected) << "at " << top;
        for (size_t idx : expected) {
            EXPECT_EQ(table->cellAtIndex(idx)->getName(), "cell " + std::to_string(idx));
        }
    }
    EXPECT_EQ(shown(*table), (std::set<size_t>{45, 46, 47, 48, 49}));
    // Never more cells made than can show at once, plus the one coming in.
    EXPECT_LE(cells.made, 6);
    // After the first five, 45 more cells come into view on the way down, and at most one of them
    // may be newly made.
    EXPECT_GT(cells.reused, 40);
    EXPECT_FALSE(table->cellAtIndex(0));
}

TEST_F(TableViewTest, DraggingScrollsTheCellsThrough) {
    auto table = makeTable();
    drag(Vec2(350, 400), Vec2(350, 700));
    advance(2.0);
    const auto now = shown(*table);
    EXPECT_GT(*now.begin(), 2u);
    EXPECT_EQ(*now.rbegin() - *now.begin() + 1, now.size());  // contiguous
    EXPECT_GT(cells.scrolls, 5);
}

TEST_F(TableViewTest, ReloadFollowsTheNewCountAndKeepsTheViewInPlace) {
    auto table = makeTable();
    table->setContentOffset(table->getContentOffset() + Vec2(0, 1000));  // cells 10..14
    EXPECT_EQ(shown(*table), (std::set<size_t>{10, 11, 12, 13, 14}));

    cells.count = 80;
    // The content grows from 5000 to 8000 units, so the same view needs the offset to go from
    // -3550 to -6550. What must hold is the distance of 1000 from the top.
    table->reloadData();
    EXPECT_EQ(table->getNumberOfCells(), 80u);
    EXPECT_EQ(shown(*table), (std::set<size_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(onScreen(*table, 10), Rect(200, 650, 300, 100));

    cells.count = 12;  // the view was past the new end: it shows the last cells
    table->reloadData();
    // Twelve cells are 1200 units high, so the furthest view starts at 1200 - 450 = 750, halfway
    // through cell 7.
    EXPECT_EQ(shown(*table), (std::set<size_t>{7, 8, 9, 10, 11}));
    EXPECT_FALSE(table->cellAtIndex(12));

    cells.count = 0;
    table->reloadData();
    EXPECT_TRUE(shown(*table).empty());

    cells.count = 3;
    cells.sizes = {Size(300, 50), Size(300, 300), Size(300, 10)};
    table->reloadData();
    // Cell 0 takes 700 to 750 and cell 1 the 300 below it, from 400; the last one ends at 390.
    EXPECT_EQ(onScreen(*table, 1), Rect(200, 400, 300, 300));
    EXPECT_EQ(onScreen(*table, 2), Rect(200, 390, 300, 10));
}

TEST_F(TableViewTest, UpdateCellAtIndexAsksForThatCellAgain) {
    auto table = makeTable();
    TableViewCell* before = table->cellAtIndex(2);
    before->setName("stale");
    const int asked = cells.made + cells.reused;
    table->updateCellAtIndex(2);
    table->updateCellAtIndex(40);  // out of view: nothing to do
    table->updateCellAtIndex(99);  // out of range
    // One more request in all, though three updates were called.
    EXPECT_EQ(cells.made + cells.reused, asked + 1);
    EXPECT_EQ(table->cellAtIndex(2)->getName(), "cell 2");
    EXPECT_EQ(shown(*table), (std::set<size_t>{0, 1, 2, 3, 4}));
}

TEST_F(TableViewTest, TapTouchesACellWhileDragsAndCancelsOnlyHighlight) {
    auto table = makeTable();
    // Cell 1 shows at (200..500, 550..650).
    touchBegin(Vec2(350, 600));
    EXPECT_EQ(cells.log, (Log{"highlight 1"}));
    // A release a few units from the press still counts as a tap; the drag below moves far enough
    // to lose the touch.
    touchEnd(Vec2(352, 603));
    EXPECT_EQ(cells.log, (Log{"highlight 1", "unhighlight 1", "touched 1"}));

    cells.log.clear();
    drag(Vec2(350, 600), Vec2(350, 700));
    EXPECT_EQ(cells.log, (Log{"highlight 1", "unhighlight 1"}));

    // Lets the glide after the drag finish, so the position read for cell 5 still holds when it is
    // pressed.
    advance(2.0);
    cells.log.clear();
    const Vec2 onCell = onScreen(*table, 5).origin + Vec2(10, 10);
    touchBegin(onCell);
    touchCancel(onCell);
    EXPECT_EQ(cells.log, (Log{"highlight 5", "unhighlight 5"}));

    // Beside a cell narrower than the viewport, and outside the table: nothing.
    cells.log.clear();
    cells.sizes.assign(50, Size(200, 100));
    table->reloadData();
    // The cells now cover x 200 to 400, so 450 is inside the table but on no cell.
    tap(Vec2(450, 600));
    tap(Vec2(100, 600));
    EXPECT_TRUE(cells.log.empty());
}

TEST_F(TableViewTest, DelegateMayRemoveTheTableWhenACellIsTouched) {
    struct Closer : Cells {
        void tableCellTouched(TableView* table, TableViewCell*) override {
            table->removeFromParent();
        }
    } closer;
    RefPtr<TableView> table = TableView::create(&closer, Size(300, 450));
    table->setDelegate(&closer);
    scene().addChild(table);
    // Drops the test's own reference, so the callback's removeFromParent takes away the scene's
    // hold while the table is still delivering the touch.
    table.reset();
    tap(Vec2(100, 400));
    advance(0.5);
    EXPECT_EQ(scene().getChildrenCount(), 0u);
}

}  // namespace
