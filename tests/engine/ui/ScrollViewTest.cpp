#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/ui/ImageButton.h"
#include "tests/engine/ui/WidgetTestSupport.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

struct OffsetLog : ScrollViewDelegate {
    void scrollViewDidScroll(ScrollView* view) override {
        offsets.push_back(view->getContentOffset());
    }
    std::vector<Vec2> offsets;
};

// A 400 x 600 vertical viewport at (100, 200) onto 2000 units of content, showing its top.
class ScrollViewTest : public testsupport::HeadlessAppTest {
protected:
    static constexpr float kTop = 600 - 2000;

    void SetUp() override {
        HeadlessAppTest::SetUp();
        view = ScrollView::create(Size(400, 600));
        view->setPosition(Vec2(100, 200));
        view->setDirection(ScrollViewDirection::Vertical);
        view->getContainer()->setContentSize(Size(400, 2000));
        view->setContentOffset(Vec2(0, kTop));
        view->setDelegate(&log);
        scene().addChild(view);
    }

    float offsetY() const { return view->getContentOffset().y; }

    // Press, leave the tap slop, then move by `by` in even steps, one frame apart.
    void pull(Vec2 from, Vec2 by, int steps = 6) {
        touchBegin(from);
        advanceFrames(1);
        touchMove(from + Vec2(0, by.y > 0 ? 11 : -11));
        const Vec2 start = from + Vec2(0, by.y > 0 ? 11 : -11);
        for (int i = 1; i <= steps; ++i) {
            advanceFrames(1);
            touchMove(start + by * (static_cast<float>(i) / steps));
        }
    }

    RefPtr<ScrollView> view;
    OffsetLog log;
};

TEST_F(ScrollViewTest, DelegateHearsEveryChangeOfTheOffset) {
    // From code: once per change, clamped, and not at all when nothing moves.
    log.offsets.clear();
    view->setContentOffset(Vec2(0, -1000));
    view->setContentOffset(Vec2(0, -1000));
    view->setContentOffset(Vec2(0, 50));
    EXPECT_EQ(log.offsets, (std::vector<Vec2>{{0, -1000}, {0, 0}}));

    // Animated: a step every frame for about 0.15 s, ending exactly on the target.
    log.offsets.clear();
    view->setContentOffset(Vec2(0, -500), true);
    advance(0.05);
    EXPECT_GT(offsetY(), -500);
    EXPECT_LT(offsetY(), 0);
    advance(0.12);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -500));
    EXPECT_FALSE(view->isScrolling());
    ASSERT_GE(log.offsets.size(), 8u);
    EXPECT_EQ(log.offsets.back(), Vec2(0, -500));
    EXPECT_TRUE(std::is_sorted(log.offsets.begin(), log.offsets.end(),
                               [](Vec2 a, Vec2 b) { return a.y > b.y; }));

    // Dragged, then gliding on: each report is the offset of its moment.
    log.offsets.clear();
    pull(Vec2(300, 400), Vec2(0, 240));
    EXPECT_EQ(log.offsets.size(), 6u);
    EXPECT_FLOAT_EQ(offsetY(), -500 + 240);
    EXPECT_EQ(log.offsets.back(), view->getContentOffset());
    touchEnd(Vec2(300, 400 + 11 + 240));
    advance(0.2);
    EXPECT_GT(log.offsets.size(), 8u);
    EXPECT_EQ(log.offsets.back(), view->getContentOffset());
}

TEST_F(ScrollViewTest, WithoutBounceTheContentStopsAtItsEnds) {
    view->setBounceable(false);
    for (auto [start, by, rest] : std::vector<std::tuple<float, float, float>>{
             {kTop, -400, kTop},  // already at the top, pulled further down
             {0, 400, 0},         // at the bottom, pushed further up
             {-100, 500, 0},      // runs into the bottom end on the way
         }) {
        SCOPED_TRACE(start);
        view->setContentOffset(Vec2(0, start));
        log.offsets.clear();
        swipe(Vec2(300, 500), Vec2(300, 500 + by));
        advance(1.0);
        EXPECT_FLOAT_EQ(offsetY(), rest);
        for (Vec2 o : log.offsets) {
            EXPECT_GE(o.y, kTop);
            EXPECT_LE(o.y, 0);
        }
    }
}

TEST_F(ScrollViewTest, WithBounceADragPullsPastTheEndDampedAndSpringsBack) {
    for (auto [end, pullBy] : std::vector<std::pair<float, float>>{{kTop, -300}, {0, 300}}) {
        SCOPED_TRACE(end);
        view->setContentOffset(Vec2(0, end));
        const Vec2 from(300, pullBy < 0 ? 700 : 300);
        pull(from, Vec2(0, pullBy));
        // Past the end, but by less than the finger went.
        const float past = (offsetY() - end) / pullBy;
        EXPECT_GT(past, 0.3f);
        EXPECT_LT(past, 0.7f);
        touchEnd(from + Vec2(0, pullBy + (pullBy < 0 ? -11 : 11)));
        advance(0.1);
        EXPECT_GT((offsetY() - end) / pullBy, 0.0f);  // still on its way back
        advance(0.5);
        EXPECT_FLOAT_EQ(offsetY(), end);
        EXPECT_FALSE(view->isScrolling());
    }

    // A fast swipe towards an end overshoots while gliding and comes back too.
    view->setContentOffset(Vec2(0, -200));
    log.offsets.clear();
    swipe(Vec2(300, 300), Vec2(300, 700));
    advance(2.0);
    EXPECT_FLOAT_EQ(offsetY(), 0);
    EXPECT_GT(std::max_element(log.offsets.begin(), log.offsets.end(),
                               [](Vec2 a, Vec2 b) { return a.y < b.y; })
                  ->y,
              0);
}

TEST_F(ScrollViewTest, AQuickReleaseGlidesOnAndAHeldOneDoesNot) {
    view->setContentOffset(Vec2(0, -1000));
    swipe(Vec2(300, 300), Vec2(300, 450));
    const float released = offsetY();
    advance(0.1);
    EXPECT_GT(offsetY(), released + 10);
    advance(2.0);
    EXPECT_FALSE(view->isScrolling());
    EXPECT_LT(offsetY(), 0);

    // The finger stops, waits, then lifts: the content stays where it was left.
    pull(Vec2(300, 300), Vec2(0, 150));
    advance(0.3);
    const float held = offsetY();
    touchEnd(Vec2(300, 300 + 11 + 150));
    advance(0.5);
    EXPECT_FLOAT_EQ(offsetY(), held);
}

TEST_F(ScrollViewTest, TapsReachTheContentAndDragsCancelIt) {
    std::vector<TouchEventType> events;
    auto button = ImageButton::createWithFrames(SpriteFrame::create(uitest::solidTexture(200, 80)));
    // Near the top of the content: with the top in view it shows at (300, 740) on screen.
    button->setPosition(Vec2(200, 1940));
    button->addTouchEventListener([&](ImageButton*, TouchEventType e) { events.push_back(e); });
    view->getContainer()->addChild(button);

    tap(Vec2(300, 740));
    EXPECT_EQ(events, (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::Ended}));

    // A drag that starts on the button moves the list, and the button lets go.
    events.clear();
    pull(Vec2(300, 740), Vec2(0, 60), 2);
    EXPECT_FLOAT_EQ(offsetY(), kTop + 60);
    touchEnd(Vec2(300, 740 + 11 + 60));
    EXPECT_EQ(events,
              (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::Canceled}));

    // Scrolled up out of the viewport, the button is drawn clipped away and cannot be hit.
    events.clear();
    view->setContentOffset(Vec2(0, kTop + 200));
    tap(Vec2(300, 940));
    EXPECT_TRUE(events.empty());
}

TEST_F(ScrollViewTest, ClaimsOnlyTouchesOnTheViewportAndSwallowsNone) {
    int behind = 0;
    auto back = Node::create();
    scene().addChild(back, -1);
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](const Touch&) {
        ++behind;
        return false;
    };
    director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, back.get());

    swipe(Vec2(50, 500), Vec2(50, 800));  // left of the viewport
    EXPECT_FLOAT_EQ(offsetY(), kTop);
    EXPECT_EQ(behind, 1);

    swipe(Vec2(300, 500), Vec2(300, 800));
    EXPECT_GT(offsetY(), kTop);
    EXPECT_EQ(behind, 2);

    view->setContentOffset(Vec2(0, kTop));
    view->setTouchEnabled(false);
    swipe(Vec2(300, 500), Vec2(300, 800));
    EXPECT_FLOAT_EQ(offsetY(), kTop);
}

TEST_F(ScrollViewTest, ClipsItsContentToTheViewport) {
    auto sprite = uitest::solidSprite(50, 50);
    sprite->setPosition(Vec2(200, 1900));
    view->getContainer()->addChild(sprite);
    auto outside = uitest::solidSprite(10, 10);
    outside->setPosition(Vec2(900, 100));
    scene().addChild(outside);

    uitest::RecordingRenderer r;
    director().setRenderer(&r);
    advanceFrames(1);
    director().setRenderer(&renderer());
    EXPECT_EQ(r.events, (std::vector<std::string>{"push", "draw", "pop", "draw"}));
    ASSERT_EQ(r.clips.size(), 1u);
    EXPECT_EQ(r.clips[0], Rect(100, 200, 400, 600));
}

TEST_F(ScrollViewTest, ShortContentRestsAgainstTheTopLeft) {
    struct Case {
        Size content;
        Vec2 min, max;
    };
    for (const Case& c : std::vector<Case>{{{400, 2000}, {0, -1400}, {0, 0}},
                                           {{400, 250}, {0, 350}, {0, 350}},
                                           {{1000, 600}, {-600, 0}, {0, 0}},
                                           {{100, 100}, {0, 500}, {0, 500}}}) {
        view->getContainer()->setContentSize(c.content);
        EXPECT_EQ(view->minContainerOffset(), c.min);
        EXPECT_EQ(view->maxContainerOffset(), c.max);
        view->setContentOffset(Vec2(-5000, -5000));
        EXPECT_EQ(view->getContentOffset(), c.min);
    }
}

TEST_F(ScrollViewTest, NestedViewsEachTakeTheDragsAlongTheirDirection) {
    // A horizontal strip of two 400-wide columns, each column a vertical list.
    auto outer = ScrollView::create(Size(400, 600));
    outer->setDirection(ScrollViewDirection::Horizontal);
    outer->getContainer()->setContentSize(Size(800, 600));
    outer->setPosition(Vec2(600, 200));
    scene().addChild(outer);
    auto inner = ScrollView::create(Size(400, 600));
    inner->setDirection(ScrollViewDirection::Vertical);
    inner->getContainer()->setContentSize(Size(400, 2000));
    inner->setContentOffset(Vec2(0, kTop));
    outer->getContainer()->addChild(inner);

    drag(Vec2(800, 400), Vec2(810, 600));
    EXPECT_GT(inner->getContentOffset().y, kTop + 100);
    EXPECT_EQ(outer->getContentOffset().x, 0);

    advance(2.0);
    const float innerY = inner->getContentOffset().y;
    drag(Vec2(900, 400), Vec2(700, 410));
    advance(2.0);
    EXPECT_LT(outer->getContentOffset().x, -100);
    EXPECT_EQ(inner->getContentOffset().y, innerY);
}

}  // namespace
