/*
 * Checks when a page view turns its page and that its listener hears of each turn once. The
 * fixture's listener logs every index and checks that the view already reports it as current.
 * Tests drag, flick, scroll or remove pages, then advance time so the slide can settle before the
 * offset is read. The offset runs leftwards: page i rests at x = -600 * i.
 */
#include "engine/ui/PageView.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

// Three 600 x 800 pages in a view at (240, 500); page i has tag i.
class PageViewTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        pages = PageView::create(Size(600, 800));
        pages->setPosition(Vec2(240, 500));
        for (int i = 0; i < 3; ++i) {
            auto page = Node::create();
            page->setTag(i);
            page->setContentSize(Size(600, 800));
            pages->addPage(page);
        }
        pages->addEventListener([this](PageView* view, int index) {
            turns.push_back(index);
            EXPECT_EQ(view->getCurrentPageIndex(), index);
        });
        scene().addChild(pages);
    }

    // A slow drag: no flick.
    void slowDrag(float dx) { drag(Vec2(540, 900), Vec2(540 + dx, 900), 1.0, 16); }
    float offsetX() const { return pages->getContentOffset().x; }

    RefPtr<PageView> pages;
    std::vector<int> turns;
};

TEST_F(PageViewTest, ADragShortOfTheThresholdSpringsBack) {
    touchBegin(Vec2(700, 900));
    // Ten moves of 20 units make 200, a third of the page width, which is short of the default
    // threshold.
    for (int i = 1; i <= 10; ++i) {
        advanceFrames(3);
        touchMove(Vec2(700 - 20.0f * i, 900));
    }
    EXPECT_LT(offsetX(), -150);  // the page follows the finger
    // Resting lets the finger's speed die away, so the release isn't taken for a flick.
    advance(0.3);                // and the finger rests before lifting
    touchEnd(Vec2(500, 900));
    advance(1.0);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(offsetX(), 0);
    EXPECT_TRUE(turns.empty());
}

TEST_F(PageViewTest, ADragPastTheThresholdTurnsOnePageAndTellsOnce) {
    // 400 of 600 units is past the threshold. The index changes and the listener hears of it at
    // the release, before the slide has finished.
    slowDrag(-400);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(turns, std::vector<int>{1});
    advance(1.0);
    EXPECT_FLOAT_EQ(offsetX(), -600);
    EXPECT_EQ(turns, std::vector<int>{1});

    // Back the other way; and a lower threshold lets a shorter drag turn.
    slowDrag(350);
    advance(1.0);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    // A turn now needs 0.2 * 600 = 120 units, so a drag of 200, which springs back under the
    // default, is enough.
    pages->setTurnThreshold(0.2f);
    slowDrag(-200);
    advance(1.0);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(turns, (std::vector<int>{1, 0, 1}));
}

TEST_F(PageViewTest, AFastFlickTurnsEvenWhenShort) {
    swipe(Vec2(700, 900), Vec2(450, 900));
    advance(1.0);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_FLOAT_EQ(offsetX(), -600);

    // Nothing lies beyond the ends: flicks and drags there spring back.
    pages->scrollToPage(2);
    advance(1.0);
    // Drops the report of the scroll to page 2, so any entry left at the end would come from the
    // flick or the drag.
    turns.clear();
    swipe(Vec2(700, 900), Vec2(450, 900));
    slowDrag(-450);
    advance(1.0);
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    EXPECT_FLOAT_EQ(offsetX(), -1200);
    EXPECT_TRUE(turns.empty());
}

TEST_F(PageViewTest, ScrollToPageSlidesThereAndTellsOnce) {
    pages->scrollToPage(2);
    // Reported at once, while the slide itself is still under way 0.1 seconds later.
    EXPECT_EQ(turns, std::vector<int>{2});
    advance(0.1);
    EXPECT_LT(offsetX(), 0);
    EXPECT_GT(offsetX(), -1200);
    advance(0.3);
    EXPECT_FLOAT_EQ(offsetX(), -1200);

    // The page already shown and the indices 3 and -1 are all ignored: no move, no report.
    pages->scrollToPage(2);
    pages->scrollToPage(3);
    pages->scrollToPage(-1);
    advance(0.5);
    EXPECT_EQ(turns, std::vector<int>{2});
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
}

TEST_F(PageViewTest, PagesSitSideBySideAndRemovalKeepsTheCurrentOne) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages->getPage(i)->convertToWorldSpace(Vec2()), Vec2(240 + 600.0f * i, 500));
    }
    pages->scrollToPage(1);
    advance(0.5);
    turns.clear();

    // The current page slips from index 1 to 0, and the offset has to follow at once to keep it in
    // place.
    pages->removePageAtIndex(0);
    EXPECT_EQ(pages->getPageCount(), 2u);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(pages->getPage(0)->getTag(), 1);  // still the page on screen
    EXPECT_EQ(pages->getPage(0)->convertToWorldSpace(Vec2()), Vec2(240, 500));

    // Out of range, so nothing is removed.
    pages->removePageAtIndex(5);
    pages->scrollToPage(1);
    advance(0.5);
    pages->removePageAtIndex(1);  // the current, last page: its neighbour shows
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(offsetX(), 0);
    pages->removePageAtIndex(0);
    // -1 stands for an empty view.
    EXPECT_EQ(pages->getCurrentPageIndex(), -1);
    // Only scrollToPage(1) was reported. Index changes caused by removing pages are silent.
    EXPECT_EQ(turns, std::vector<int>{1});
    slowDrag(-400);  // nothing to turn to
    advance(0.5);
    EXPECT_FLOAT_EQ(offsetX(), 0);
}

}  // namespace
