/*
 * Drives a GridView in a headless app and checks where its cells stand, which of them are alive,
 * and how it answers touches and scroll calls. Friends is both data source and delegate: it hands
 * out cells stamped with their index, counts those it had to make and logs the delegate calls. A
 * test changes count or cell size there before makeGrid builds the grid, then reads the outcome
 * through liveCells, middleOf and the content offset. Container y grows upwards, so a top-down
 * grid taller than its view starts at the offset view height less content height.
 */
#include "widgets/GridView.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

// Cells of one size that carry their index in their name, counting how many it made.
struct Friends : TableViewDataSource, TableViewDelegate {
    Size tableCellSizeForIndex(TableView*, size_t) override { return cell; }
    RefPtr<TableViewCell> tableCellAtIndex(TableView* table, size_t idx) override {
        RefPtr<TableViewCell> c = table->dequeueCell();
        if (!c) {
            // Reached only when the table has no spare cell to give back, so `made` counts new
            // cells and leaves reused ones out.
            c = TableViewCell::create();
            ++made;
        }
        // Stamped on reused cells too: one that kept its former name would fail the check in
        // liveCells.
        c->setName("friend " + std::to_string(idx));
        return c;
    }
    size_t numberOfCellsInTableView(TableView*) override { return count; }

    void tableCellTouched(TableView*, TableViewCell* c) override { note("touched", c); }
    void tableCellHighlight(TableView*, TableViewCell* c) override { note("highlight", c); }
    void tableCellUnhighlight(TableView*, TableViewCell* c) override { note("unhighlight", c); }
    // Writes the call and the cell's index as one entry, such as "touched 3", so a test can
    // compare the whole order of calls at once.
    void note(const std::string& what, TableViewCell* c) {
        log.push_back(what + " " + std::to_string(c->getIdx()));
    }

    Size cell{100, 50};
    size_t count = 5;
    int made = 0;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

class GridViewTest : public testsupport::HeadlessAppTest {
protected:
    // The grid's corner in the world. It is not the origin, so world points for touches differ
    // from points in the grid: a 300 x 450 view spans x 100 to 400 and y 200 to 650.
    static constexpr float kLeft = 100, kBottom = 200;

    // Sets `across` as both column and row count, since the direction decides which of the two
    // applies; a test can then switch direction without setting the other. The scene holds the
    // grid after the local reference goes, so the returned pointer is good until the grid is
    // removed.
    GridView* makeGrid(Size view, ScrollViewDirection direction, TableViewFillOrder order,
                       int across) {
        auto grid = GridView::create(&friends, view);
        grid->setDirection(direction);
        grid->setVerticalFillOrder(order);
        grid->setColumnCount(across);
        grid->setRowCount(across);
        grid->setDelegate(&friends);
        grid->setPosition(Vec2(kLeft, kBottom));
        scene().addChild(grid);
        return grid.get();
    }
    // The cells in the container, by index; each must show its own index.
    static std::set<size_t> liveCells(GridView* grid) {
        std::set<size_t> out;
        for (auto& child : grid->getContainer()->getChildren()) {
            auto* c = dynamic_cast<TableViewCell*>(child.get());
            if (!c) continue;
            EXPECT_EQ(c->getName(), "friend " + std::to_string(c->getIdx()));
            out.insert(c->getIdx());
        }
        return out;
    }
    // The world point in the middle of cell idx (which must be in view).
    static Vec2 middleOf(GridView* grid, size_t idx) {
        TableViewCell* c = grid->cellAtIndex(idx);
        // ASSERT_NE needs a void function, so this records the failure and the next line returns
        // before the null cell is used.
        EXPECT_NE(c, nullptr) << idx;
        if (!c) return Vec2();
        const Size s = c->getContentSize();
        return c->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }

    // Each grid of a test gets this one object's address, so its counters and log run on from case
    // to case; loops that check them reset them first.
    Friends friends;
};

TEST_F(GridViewTest, LaysItsCellsOutAsAGrid) {
    using D = ScrollViewDirection;
    using F = TableViewFillOrder;
    struct Place {
        long idx, row, col;
        Vec2 at;  // in the container
    };
    struct Case {
        const char* name;
        D direction;
        F order;
        int across;  // columns when vertical, rows when horizontal
        size_t count;
        Size content;
        // Highest indices, not counts, and taken from the grid's shape: 5 cells in 2 columns fill
        // rows 0 to 2, while 2 cells in 4 columns still give a maxCol of 3.
        long maxRow, maxCol;
        std::vector<Place> places;
    };
    // Cells of 100 x 50 in a 300 x 400 view.
    // clang-format off
    const std::vector<Case> cases = {
        {"2 columns with 5 cells, top down", D::Vertical, F::TopDown, 2, 5, {200, 400}, 2, 1,
         {{0, 0, 0, {0, 350}}, {1, 0, 1, {100, 350}}, {4, 2, 0, {0, 250}}}},
        {"2 columns with 5 cells, bottom up", D::Vertical, F::BottomUp, 2, 5, {200, 400}, 2, 1,
         {{0, 0, 0, {0, 0}}, {3, 1, 1, {100, 50}}, {4, 2, 0, {0, 100}}}},
        {"3 columns, taller than the view", D::Vertical, F::TopDown, 3, 30, {300, 500}, 9, 2,
         {{0, 0, 0, {0, 450}}, {5, 1, 2, {200, 400}}, {20, 6, 2, {200, 150}}}},
        {"fewer cells than columns", D::Vertical, F::TopDown, 4, 2, {400, 400}, 0, 3,
         {{1, 0, 1, {100, 350}}}},
        {"2 rows with 5 cells, top down", D::Horizontal, F::TopDown, 2, 5, {300, 100}, 1, 2,
         {{0, 0, 0, {0, 50}}, {1, 1, 0, {0, 0}}, {4, 0, 2, {200, 50}}}},
        {"2 rows with 5 cells, bottom up", D::Horizontal, F::BottomUp, 2, 5, {300, 100}, 1, 2,
         {{1, 1, 0, {0, 50}}, {3, 1, 1, {100, 50}}, {4, 0, 2, {200, 0}}}},
        {"3 rows, wider than the view", D::Horizontal, F::TopDown, 3, 20, {700, 150}, 2, 6,
         {{2, 2, 0, {0, 0}}, {7, 1, 2, {200, 50}}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        friends.count = c.count;
        GridView* grid = makeGrid(Size(300, 400), c.direction, c.order, c.across);
        // Along the scroll direction a vertical grid is at least as high as its view: 3 rows of 50
        // need 150 but the content is 400, which puts the top row at y 350. Across it there is no
        // such stretching: 2 columns stay 200 wide in a view of 300.
        EXPECT_EQ(grid->getContainer()->getContentSize(), c.content);
        EXPECT_EQ(grid->getCellSize(), Size(100, 50));
        EXPECT_EQ(grid->maxRowIdx(), c.maxRow);
        EXPECT_EQ(grid->maxColIdx(), c.maxCol);
        for (const Place& p : c.places) {
            SCOPED_TRACE(p.idx);
            EXPECT_EQ(grid->rowOfIndex(p.idx), p.row);
            EXPECT_EQ(grid->colOfIndex(p.idx), p.col);
            TableViewCell* cell = grid->cellAtIndex(static_cast<size_t>(p.idx));
            // Stops the test before a null cell is used. The places listed are all in view at the
            // starting offset, so each must have a live cell.
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->getPosition(), p.at);
            EXPECT_EQ(cell->getContentSize(), Size(100, 50));
            // The middle of a cell's place leads back to it.
            const Vec2 middle = p.at + Vec2(50, 25);
            // For cell 5 of the 500 high grid the middle is (250, 425): 75 below the top is row 1,
            // x 250 is column 2, and 1 * 3 + 2 gives 5 again.
            EXPECT_EQ(grid->indexFromOffset(middle), p.idx);
            EXPECT_EQ(grid->rowFromOffset(middle), p.row);
            EXPECT_EQ(grid->colFromOffset(middle), p.col);
        }
        grid->removeFromParent();
    }
}

TEST_F(GridViewTest, OffsetsOffTheCellsLeadToTheNearestCellOrToNone) {
    // 2 columns, 5 cells, top down: rows at container y 350, 300 and 250 (container 200 x 400).
    GridView* grid =
        makeGrid(Size(300, 400), ScrollViewDirection::Vertical, TableViewFillOrder::TopDown, 2);
    struct Case {
        Vec2 point;
        long idx;
    };
    // A point beside or above the grid is pulled to the nearest column or row, but one below the
    // last row gives no index. For (260, 330) the column is held at 1 and the row is 1, so the
    // index is 1 * 2 + 1 = 3. For (150, 260) the sum is 5, which equals the count, so there is no
    // cell.
    for (const Case& c : {Case{{150, 260}, GridView::kInvalidIndex},  // row 2, column 1: no cell
                          Case{{50, 100}, GridView::kInvalidIndex},   // below the last row
                          Case{{-30, 420}, 0},                        // above and left of cell 0
                          Case{{150, 999}, 1},                        // above cell 1
                          Case{{260, 330}, 3},  // right of the grid: the last column, not row 2
                          Case{{-5, 280}, 4}}) {
        EXPECT_EQ(grid->indexFromOffset(c.point), c.idx) << c.point.x << ", " << c.point.y;
    }
    // Taken alone, row and column are held within the grid on the far sides as well: a point far
    // below still gives row 2, although indexFromOffset finds no cell there.
    EXPECT_EQ(grid->rowFromOffset(Vec2(0, -500)), 2);
    EXPECT_EQ(grid->colFromOffset(Vec2(900, 0)), 1);
}

TEST_F(GridViewTest, NoCountMeansNoContentAndACountChangeRelays) {
    friends.count = 6;
    GridView* grid =
        makeGrid(Size(300, 400), ScrollViewDirection::Vertical, TableViewFillOrder::TopDown, 0);
    EXPECT_EQ(grid->getContainer()->getContentSize(), Size(0, 0));
    EXPECT_TRUE(liveCells(grid).empty());
    // The setter alone must lay the grid out again; no reload is asked for here. Six cells make
    // two rows, the height is raised to the view's 400, and cell 5 in row 1, column 2 lands at
    // (200, 400 - 100).
    grid->setColumnCount(3);
    EXPECT_EQ(grid->getContainer()->getContentSize(), Size(300, 400));
    EXPECT_EQ(liveCells(grid), (std::set<size_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(grid->cellAtIndex(5)->getPosition(), Vec2(200, 300));
}

TEST_F(GridViewTest, ChangingDirectionStartsOverFromCellZero) {
    friends.count = 60;
    GridView* grid =
        makeGrid(Size(300, 400), ScrollViewDirection::Vertical, TableViewFillOrder::TopDown, 3);
    // 20 rows of 50: the top rests at offset 400 - 1000.
    EXPECT_EQ(grid->getContentOffset(), Vec2(0, -600));
    // Moves away from the starting offset, so that the change of direction has a scrolled position
    // to discard.
    grid->setContentOffset(Vec2(0, -200));
    grid->setDirection(ScrollViewDirection::Horizontal);
    // The row count of 3 set by makeGrid now applies: 60 cells make 20 columns of 100, and 3 rows
    // of 50.
    EXPECT_EQ(grid->getContainer()->getContentSize(), Size(2000, 150));
    EXPECT_EQ(grid->getContentOffset().x, 0);
    EXPECT_TRUE(liveCells(grid).count(0));
    grid->setContentOffset(Vec2(-500, 0));
    grid->setDirection(ScrollViewDirection::Vertical);
    // Back in vertical the start is the lowest offset again, where row 0 meets the top of the
    // view.
    EXPECT_EQ(grid->getContentOffset(), grid->minContainerOffset());
    EXPECT_TRUE(liveCells(grid).count(0));
}

TEST_F(GridViewTest, ScrollingReusesCellsAndKeepsOnlyTheLinesInView) {
    // 40 cells of 150 x 100 in a 300 x 450 view, two across: 20 rows (or columns).
    friends.count = 40;
    friends.cell = Size(150, 100);
    struct Case {
        const char* name;
        ScrollViewDirection direction;
        TableViewFillOrder order;
        // A 450 high view can touch six rows of 100 at once, for instance from 60 to 510, hence 12
        // cells; a 300 wide view can touch three columns of 150, hence 6.
        int maxMade;  // two cells for each line that can show at once
    };
    for (const Case& c :
         {Case{"top down", ScrollViewDirection::Vertical, TableViewFillOrder::TopDown, 12},
          Case{"bottom up", ScrollViewDirection::Vertical, TableViewFillOrder::BottomUp, 12},
          Case{"horizontal", ScrollViewDirection::Horizontal, TableViewFillOrder::TopDown, 6}}) {
        SCOPED_TRACE(c.name);
        friends.made = 0;
        GridView* grid = makeGrid(Size(300, 450), c.direction, c.order, 2);
        const bool vertical = c.direction == ScrollViewDirection::Vertical;
        const float line = vertical ? 100 : 150, view = vertical ? 450 : 300;
        const Vec2 start = grid->getContentOffset();
        std::set<TableViewCell*> seen;
        // `scrolled` is how far the view has moved from cell 0's end.
        for (float scrolled = 0; scrolled <= 20 * line - view; scrolled += 35) {
            if (!vertical) {
                grid->setContentOffset(Vec2(-scrolled, start.y));
            } else if (c.order == TableViewFillOrder::TopDown) {
                // Top down starts at 450 - 2000 = -1550 and rises towards 0 as the view moves down
                // the rows. Bottom up has cell 0 at container y 0, so it starts at 0 and falls
                // instead.
                grid->setContentOffset(Vec2(0, start.y + scrolled));
            } else {
                grid->setContentOffset(Vec2(0, -scrolled));
            }
            const auto first = static_cast<size_t>(scrolled / line);
            // The small subtraction leaves out a line that only meets the view's edge. At scrolled
            // 350 the view ends at exactly 800: the last line is 7, not 8, and cells 6 to 15 are
            // expected.
            const auto last = static_cast<size_t>((scrolled + view - 0.01f) / line);
            std::set<size_t> expected;
            for (size_t i = first * 2; i < (last + 1) * 2; ++i) expected.insert(i);
            EXPECT_EQ(liveCells(grid), expected) << scrolled;
            for (auto& child : grid->getContainer()->getChildren()) {
                seen.insert(dynamic_cast<TableViewCell*>(child.get()));
            }
        }
        EXPECT_LE(friends.made, c.maxMade);
        // `seen` holds the distinct cells found in the container over the whole scroll. A cell
        // that was made but never placed would leave it smaller than `made`.
        EXPECT_EQ(seen.size(), static_cast<size_t>(friends.made)) << "every cell was reused";
        EXPECT_TRUE(liveCells(grid).count(39));
        grid->removeFromParent();
    }
}

TEST_F(GridViewTest, ADragScrollsTheRowsThrough) {
    friends.count = 40;
    friends.cell = Size(150, 100);
    GridView* grid =
        makeGrid(Size(300, 450), ScrollViewDirection::Vertical, TableViewFillOrder::TopDown, 2);
    const float top = grid->getContentOffset().y;
    // The finger moves up 300 within the view. Content follows it, so the offset rises, and after
    // more than 250 the first two rows of 100 have left through the top.
    drag(Vec2(250, 250), Vec2(250, 550), 0.5, 10);
    advance(1.0);
    EXPECT_GT(grid->getContentOffset().y, top + 250);
    const std::set<size_t> live = liveCells(grid);
    EXPECT_FALSE(live.count(0));
    EXPECT_LE(live.size(), 12u);
    EXPECT_LE(friends.made, 12);
}

TEST_F(GridViewTest, TouchesHighlightAndTapCellsAndScrollOnlyWhenAllowed) {
    friends.count = 40;
    friends.cell = Size(150, 100);
    struct Case {
        const char* name;
        bool scrollable;
        float moveBy;  // upwards, then lifted there; 0 is a tap
        bool cancel;
        Log log;
        bool scrolls;
    };
    // The highlight is taken back before the tap is reported. A drag or a cancelled touch ends
    // with the same unhighlight but no "touched".
    const Log tapped = {"highlight 3", "unhighlight 3", "touched 3"};
    const Log dropped = {"highlight 3", "unhighlight 3"};
    const std::vector<Case> cases = {
        {"a tap", true, 0, false, tapped, false},
        {"a drag", true, 200, false, dropped, true},
        {"a cancelled touch", true, 0, true, dropped, false},
        {"a tap, scrolling off", false, 0, false, tapped, false},
        {"a jitter, scrolling off", false, 6, false, tapped, false},
        {"a drag, scrolling off", false, 200, false, dropped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        friends.log.clear();
        GridView* grid =
            makeGrid(Size(300, 450), ScrollViewDirection::Vertical, TableViewFillOrder::TopDown, 2);
        // True here means that scrolling is allowed, whatever the name suggests: the cases passing
        // true are the ones in which a drag moves the content.
        grid->disableScroll(c.scrollable);
        const Vec2 start = grid->getContentOffset();
        const Vec2 at = middleOf(grid, 3);
        touchBegin(at);
        advanceFrames(2);
        // The highlight comes while the finger is still down and before any move, so the drag
        // cases have one to lose.
        EXPECT_EQ(friends.log, Log{"highlight 3"});
        // Moves in four equal steps, none for a tap. Cell 3's middle is at world y 500, so a drag
        // of 200 ends at 700, above the view's top edge at 650.
        for (int i = 1; i <= 4 && c.moveBy > 0; ++i) {
            touchMove(at + Vec2(0, c.moveBy * static_cast<float>(i) / 4));
            advanceFrames(2);
        }
        if (c.cancel) {
            touchCancel(at);
        } else {
            touchEnd(at + Vec2(0, c.moveBy));
        }
        advanceFrames(1);
        EXPECT_EQ(friends.log, c.log);
        // With scrolling off a long drag still drops the tap, yet the offset must stay exactly
        // where it was.
        EXPECT_EQ(grid->getContentOffset() != start, c.scrolls);
        grid->removeFromParent();
    }
}

TEST_F(GridViewTest, APlaceWithoutACellAnswersNoTouch) {
    friends.count = 5;
    friends.cell = Size(150, 100);
    GridView* grid =
        makeGrid(Size(300, 450), ScrollViewDirection::Vertical, TableViewFillOrder::TopDown, 2);
    // Row 2 holds cell 4 only: its right half is empty.
    const Vec2 emptyPlace = middleOf(grid, 4) + Vec2(150, 0);
    tap(emptyPlace);
    EXPECT_TRUE(friends.log.empty());
    // The same grid must answer here, which shows that the silence above came from the empty place
    // and not from a grid deaf to touches.
    tap(middleOf(grid, 4));
    EXPECT_EQ(friends.log, (Log{"highlight 4", "unhighlight 4", "touched 4"}));
}

TEST_F(GridViewTest, ScrollToCellPutsItsRowAtTheTopOrShowsTheRowAfterIt) {
    // 2 columns of 150 x 100, 40 cells: the container is 2000 high, the view 450.
    friends.count = 40;
    friends.cell = Size(150, 100);
    GridView* grid =
        makeGrid(Size(300, 450), ScrollViewDirection::Vertical, TableViewFillOrder::TopDown, 2);
    struct Case {
        long index;
        bool toTop;
        float offsetY;
    };
    // Cell 20 stands in row 10, at container y 2000 - 1000 - 100 = 900.
    for (const Case& c : {Case{20, true, 450 - 900 - 100}, Case{20, false, 100 - 900},
                          Case{21, true, 450 - 900 - 100}, Case{0, false, 450 - 1900 - 100},
                          Case{39, true, 0} /* clamped: the last row cannot reach the top */}) {
        SCOPED_TRACE(c.index);
        grid->scrollToCell(c.index, c.toTop);
        EXPECT_FLOAT_EQ(grid->getContentOffset().y, c.offsetY);
        // The target must have a live cell as soon as the call returns; no frame is advanced in
        // between.
        EXPECT_NE(grid->cellAtIndex(static_cast<size_t>(c.index)), nullptr);
    }
    const Vec2 before = grid->getContentOffset();
    // Index 40 is one past the last cell. Like -1 it is ignored and leaves the offset as it was.
    grid->scrollToCell(40, true);
    grid->scrollToCell(-1, false);
    EXPECT_EQ(grid->getContentOffset(), before);
}

}  // namespace
