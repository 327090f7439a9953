/*
 * Checks how a loading bar turns a percentage into the quad it draws, and how out-of-range
 * percentages are limited. One test puts a recording renderer into the director for a single frame
 * and compares the captured quad's corners and u coordinates with the expected span. The other
 * reads the percentage and size back from bars made from a sprite frame and from a picture file.
 */
#include "engine/ui/LoadingBar.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/storage/FileUtils.h"
#include "tests/engine/ui/WidgetTestSupport.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

class LoadingBarTest : public testsupport::HeadlessAppTest {};

TEST_F(LoadingBarTest, ShowsItsShareFromTheChosenSideTrimmedNotSqueezed) {
    struct Case {
        LoadingBarDirection direction;
        float percent;
        float x0, x1;  // the part drawn, in the bar's space
    };
    // A 300 x 40 bar over the right half of a 600 x 40 texture.
    auto frame = SpriteFrame::create(uitest::solidTexture(600, 40), Rect(300, 0, 300, 40));
    auto bar = LoadingBar::createWithSpriteFrame(frame);
    ASSERT_TRUE(bar);
    // With the lower-left anchor and no position set, quad coordinates equal the bar's own, so x0
    // and x1 compare directly.
    bar->setAnchorPoint(Vec2(0, 0));
    scene().addChild(bar);
    // One bar serves every case, so each sets both direction and percent. A quarter of 300 is 75:
    // 0..75 from the left, 225..300 from the right.
    for (const Case& c : std::vector<Case>{{LoadingBarDirection::Left, 25, 0, 75},
                                           {LoadingBarDirection::Right, 25, 225, 300},
                                           {LoadingBarDirection::Left, 100, 0, 300},
                                           {LoadingBarDirection::Right, 140, 0, 300},
                                           {LoadingBarDirection::Left, 0, 0, 0},
                                           {LoadingBarDirection::Right, -5, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.direction) << " " << c.percent);
        bar->setDirection(c.direction);
        bar->setPercent(c.percent);
        uitest::RecordingRenderer r;
        director().setRenderer(&r);
        advanceFrames(1);
        // The recorder dies with this pass, so the fixture's renderer must be back before then.
        director().setRenderer(&renderer());
        if (c.x1 == c.x0) {
            EXPECT_TRUE(r.draws.empty());
            continue;
        }
        ASSERT_EQ(r.draws.size(), 1u);
        const Quad& q = r.draws[0].quad;
        EXPECT_FLOAT_EQ(q.bl.x, c.x0);
        EXPECT_FLOAT_EQ(q.br.x, c.x1);
        EXPECT_FLOAT_EQ(q.tl.y, 40);
        // The texture is cut where the quad is: u runs 0.5..1 across the whole bar.
        EXPECT_FLOAT_EQ(q.bl.u, 0.5f + 0.5f * c.x0 / 300);
        EXPECT_FLOAT_EQ(q.br.u, 0.5f + 0.5f * c.x1 / 300);
    }
}

TEST_F(LoadingBarTest, PercentIsClampedAndAMissingPictureGivesNoBar) {
    auto bar =
        LoadingBar::createWithSpriteFrame(SpriteFrame::create(uitest::solidTexture(10, 4)), 250);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->getPercent(), 100);
    // NaN compares false with any bound, so it needs its own expectation: it counts as 0.
    bar->setPercent(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(bar->getPercent(), 0);
    bar->setPercent(-3);
    EXPECT_EQ(bar->getPercent(), 0);

    ASSERT_TRUE(uitest::solidImage(50, 8, {1, 2, 3, 255}).savePng(tempDir() + "/bar.png"));
    FileUtils::getInstance()->addSearchPath(tempDir(), true);
    auto fromFile = LoadingBar::create("bar.png", 40);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->getContentSize(), Size(50, 8));
    EXPECT_EQ(fromFile->getPercent(), 40);
    EXPECT_FALSE(LoadingBar::create("no_bar.png"));
}

}  // namespace
