#include "engine/ui/ProgressTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/ui/ProgressActions.h"
#include "tests/engine/ui/WidgetTestSupport.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

// A timer over the middle 200 x 100 of a 400 x 200 texture, with its lower-left corner at the
// world origin, so quad coordinates are the timer's own.
class ProgressTimerTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        timer = makeTimer(200, 100);
    }

    RefPtr<ProgressTimer> makeTimer(float w, float h) {
        auto frame =
            SpriteFrame::create(uitest::solidTexture(2 * w, 2 * h), Rect(w / 2, h / 2, w, h));
        auto t = ProgressTimer::create(Sprite::createWithSpriteFrame(frame));
        t->setAnchorPoint(Vec2(0, 0));
        scene().removeAllChildren();
        scene().addChild(t);
        return t;
    }

    std::vector<Quad> draw() {
        uitest::RecordingRenderer r;
        director().setRenderer(&r);
        advanceFrames(1);
        director().setRenderer(&renderer());
        std::vector<Quad> out;
        for (auto& d : r.draws) out.push_back(d.quad);
        return out;
    }

    // The texture coordinates that belong at a point of the timer.
    void expectTextureFollowsPlace(const Vertex& v) {
        const Size s = timer->getContentSize();
        EXPECT_NEAR(v.u, 0.25f + 0.5f * v.x / s.width, 1e-5f) << v.x << "," << v.y;
        EXPECT_NEAR(v.v, 0.25f + 0.5f * (1 - v.y / s.height), 1e-5f) << v.x << "," << v.y;
    }

    RefPtr<ProgressTimer> timer;
};

TEST_F(ProgressTimerTest, PercentageStaysWithinTheFullRange) {
    const float inf = std::numeric_limits<float>::infinity();
    for (auto [in, kept] :
         std::vector<std::pair<float, float>>{{-10, 0},
                                              {0, 0},
                                              {42.5f, 42.5f},
                                              {100, 100},
                                              {250, 100},
                                              {inf, 100},
                                              {-inf, 0},
                                              {std::numeric_limits<float>::quiet_NaN(), 0}}) {
        timer->setPercentage(in);
        EXPECT_EQ(timer->getPercentage(), kept) << in;
    }
}

TEST_F(ProgressTimerTest, BarShowsItsShareOfThePictureTrimmedNotSqueezed) {
    struct Case {
        Vec2 midpoint, rate;
        float percent;
        Rect shown;  // in the timer's space; empty for nothing drawn
    };
    timer->setType(ProgressTimerType::Bar);
    for (const Case& c : std::vector<Case>{
             {{0, 0.5f}, {1, 0}, 30, {0, 0, 60, 100}},       // from the left
             {{1, 0.5f}, {1, 0}, 30, {140, 0, 60, 100}},     // from the right
             {{0.5f, 1}, {0, 1}, 25, {0, 75, 200, 25}},      // from the top
             {{0.5f, 0}, {0, 1}, 25, {0, 0, 200, 25}},       // from the bottom
             {{0.5f, 0.5f}, {1, 1}, 50, {50, 25, 100, 50}},  // from the middle out
             {{0.2f, 0.5f}, {1, 0}, 60, {0, 0, 120, 100}},   // pushed off the left edge
             {{0, 0.5f}, {1, 0}, 100, {0, 0, 200, 100}},
             {{0, 0.5f}, {1, 0}, 0, {}},
         }) {
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percent);
        const auto quads = draw();
        SCOPED_TRACE(testing::Message() << c.midpoint.x << "," << c.midpoint.y << " " << c.percent);
        if (c.shown.size.width == 0) {
            EXPECT_TRUE(quads.empty());
            continue;
        }
        ASSERT_EQ(quads.size(), 1u);
        const Quad& q = quads[0];
        EXPECT_NEAR(q.bl.x, c.shown.getMinX(), 1e-3f);
        EXPECT_NEAR(q.bl.y, c.shown.getMinY(), 1e-3f);
        EXPECT_NEAR(q.tr.x, c.shown.getMaxX(), 1e-3f);
        EXPECT_NEAR(q.tr.y, c.shown.getMaxY(), 1e-3f);
        for (const Vertex& v : {q.tl, q.bl, q.tr, q.br}) expectTextureFollowsPlace(v);
    }
}

TEST_F(ProgressTimerTest, RadialSweepCoversItsShareClockwiseFromTwelve) {
    struct Case {
        Size size;
        Vec2 midpoint;
        float percent;
        float coverage;  // share of the picture drawn
        Rect within;     // every corner lies here (timer space)
    };
    const Size square(100, 100), wide(200, 100);
    // 108 degrees on a 2:1 picture: its top-right quarter, and below the middle a triangle
    // from the right edge down to where the sweep leaves it, 18 degrees under the horizontal.
    const float past90 = (5000 + 0.5f * 100 * 100 * std::tan(18 * 3.14159265f / 180)) / 20000;
    for (const Case& c : std::vector<Case>{
             {square, {0.5f, 0.5f}, 12.5f, 0.125f, {50, 50, 50, 50}},
             {square, {0.5f, 0.5f}, 25, 0.25f, {50, 50, 50, 50}},
             {square, {0.5f, 0.5f}, 37.5f, 0.375f, {50, 0, 50, 100}},
             {square, {0.5f, 0.5f}, 62.5f, 0.625f, {0, 0, 100, 100}},
             {wide, {0.5f, 0.5f}, 50, 0.5f, {100, 0, 100, 100}},
             {wide, {0.5f, 0.5f}, 75, 0.75f, {0, 0, 200, 100}},
             {wide, {0.5f, 0.5f}, 30, past90, {100, 0, 100, 100}},
             {square, {0, 0}, 12.5f, 0.5f, {0, 0, 100, 100}},  // from a corner
             {square, {0, 0}, 25, 1.0f, {0, 0, 100, 100}},
             {wide, {0.5f, 0.5f}, 100, 1.0f, {0, 0, 200, 100}},
             {wide, {0.5f, 0.5f}, 0, 0.0f, {0, 0, 200, 100}},
         }) {
        SCOPED_TRACE(testing::Message() << c.size.width << " " << c.midpoint.x << " " << c.percent);
        timer = makeTimer(c.size.width, c.size.height);
        timer->setType(ProgressTimerType::Radial);
        timer->setMidpoint(c.midpoint);
        timer->setPercentage(c.percent);
        float area = 0;
        for (const Quad& q : draw()) {
            area += uitest::quadArea(q);
            for (const Vertex& v : {q.tl, q.bl, q.tr, q.br}) {
                EXPECT_GE(v.x, c.within.getMinX() - 1e-3f);
                EXPECT_LE(v.x, c.within.getMaxX() + 1e-3f);
                EXPECT_GE(v.y, c.within.getMinY() - 1e-3f);
                EXPECT_LE(v.y, c.within.getMaxY() + 1e-3f);
                expectTextureFollowsPlace(v);
            }
        }
        EXPECT_NEAR(area / (c.size.width * c.size.height), c.coverage, 1e-4f);
    }
}

TEST_F(ProgressTimerTest, ProgressActionsEndExactlyAtTheirPercentage) {
    // Ends chosen so that start + (end - start) * 1 misses the end in floating point.
    timer->setPercentage(33.3f);
    timer->runAction(ProgressTo::create(0.37f, 99.99f));
    advance(0.2);
    EXPECT_GT(timer->getPercentage(), 33.3f);
    EXPECT_LT(timer->getPercentage(), 99.99f);
    advance(0.3);
    EXPECT_EQ(timer->getPercentage(), 99.99f);

    // Down and back up again through the reverse, each sampled every frame.
    auto down = ProgressFromTo::create(0.25f, 12.3f, 0.3f);
    for (RefPtr<Action> action : {RefPtr<Action>(down), down->reverse()}) {
        std::vector<float> seen;
        timer->runAction(action);
        for (int i = 0; i < 20; ++i) {
            advanceFrames(1);
            seen.push_back(timer->getPercentage());
        }
        const bool goingDown = action == down;
        EXPECT_EQ(seen.back(), goingDown ? 0.3f : 12.3f);
        EXPECT_TRUE(goingDown ? std::is_sorted(seen.rbegin(), seen.rend())
                              : std::is_sorted(seen.begin(), seen.end()));
    }

    // On anything but a timer the actions do nothing, harmlessly.
    auto plain = Node::create();
    scene().addChild(plain);
    plain->runAction(ProgressTo::create(0.1f, 50));
    advance(0.2);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

}  // namespace
