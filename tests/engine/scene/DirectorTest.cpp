/*
 * Drives the director by hand, frame by frame, and checks what each frame has done: how the design
 * area maps to the window, when scenes swap, when queued work runs, and where nodes are drawn.
 * Requests such as a scene change or work from another thread only take effect once advanceFrames
 * or advance runs, so the tests check the state both before and after that call. Scene order is
 * read from a list of strings that the scenes append to. The drawing tests put a renderer of their
 * own in place, and it must be taken off the director before it goes out of scope.
 */
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/render/FrameRecorder.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

class DirectorTest : public testsupport::HeadlessAppTest {
protected:
    // Outlives the scenes, which still log when the director goes at the end of a test.
    std::vector<std::string> log;
};

// The height stays at 1920 and the width is 1920 times the frame's aspect ratio: a 540 x 1200
// frame gives 1920 * 540 / 1200 = 864, and a 1920 x 1080 one gives 3413.333.
TEST_F(DirectorTest, DesignResolutionKeepsTheFullHeightAndLetsTheWidthFollow) {
    struct Case {
        Size frame;
        Size visible;
    };
    for (const Case& c :
         {Case{{540, 960}, {1080, 1920}}, Case{{540, 1200}, {864, 1920}},
          Case{{1920, 1080}, {3413.333f, 1920}}, Case{{1080, 1920}, {1080, 1920}}}) {
        director().setFrameSize(c.frame);
        EXPECT_NEAR(director().getVisibleSize().width, c.visible.width, 0.01f);
        EXPECT_EQ(director().getVisibleSize().height, c.visible.height);
        EXPECT_EQ(director().getVisibleOrigin(), Vec2());
        // The frame's top-left corner is the design's upper-left corner.
        EXPECT_TRUE(director().frameToDesign(Vec2(0, 0)).fuzzyEquals(Vec2(0, 1920), 1e-3f));
        Vec2 p(123, 456);
        EXPECT_TRUE(director().frameToDesign(director().designToFrame(p)).fuzzyEquals(p, 1e-3f));
    }
}

// Each override calls the base first and then appends its line. The log pointer starts null and is
// used unchecked, so it must be set before the scene can enter, which makeScene does.
struct LoggingScene : Scene {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void onEnter() override {
        Scene::onEnter();
        log->push_back(name + ":enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log->push_back(name + ":ready");
    }
    void onExit() override {
        Scene::onExit();
        log->push_back(name + ":exit");
    }
};

// The scene keeps the address of the list, not a copy, so the list has to live longer than the
// scene.
RefPtr<LoggingScene> makeScene(std::vector<std::string>& log, const std::string& name) {
    auto s = makeRef<LoggingScene>();
    s->log = &log;
    s->name = name;
    return s;
}

TEST_F(DirectorTest, ReplaceSceneWaitsForTheNextFrame) {
    auto first = makeScene(log, "first");
    director().replaceScene(first);
    EXPECT_NE(director().getRunningScene(), first.get());  // safe from inside the old scene
    advanceFrames(1);
    EXPECT_EQ(director().getRunningScene(), first.get());
    director().replaceScene(makeScene(log, "second"));
    advanceFrames(1);
    // The old scene leaves before the new one enters, and a plain replacement reaches "ready" in
    // the same frame as "enter".
    EXPECT_EQ(log, (std::vector<std::string>{"first:enter", "first:ready", "first:exit",
                                             "second:enter", "second:ready"}));
}

TEST_F(DirectorTest, FadeThroughBlackSwapsScenesAndBlocksTouchesMeanwhile) {
    auto home = makeScene(log, "home");
    director().replaceScene(home);
    advanceFrames(1);
    // Home's own enter and ready lines are dropped, so the lists below hold the fade alone.
    log.clear();

    auto play = makeScene(log, "play");
    int touches = 0;
    auto listener = EventListenerTouchOneByOne::create();
    // The comma expression counts the touch and then returns true to claim it.
    listener->onTouchBegan = [&](const Touch&) { return ++touches, true; };
    play->setContentSize(Size(1080, 1920));
    director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, play.get());

    director().replaceSceneWithFade(play, 0.5f);
    advanceFrames(1);
    EXPECT_TRUE(director().isInTransition());
    // Unlike a plain replacement, the fade lets the new scene enter while the old one is still in
    // place; home exits and play becomes ready only by the end.
    EXPECT_EQ(log, (std::vector<std::string>{"play:enter"}));
    tap(Vec2(500, 500));
    EXPECT_EQ(touches, 0);

    advance(0.5);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(director().getRunningScene(), play.get());
    EXPECT_EQ(log, (std::vector<std::string>{"play:enter", "home:exit", "play:ready"}));
    tap(Vec2(500, 500));
    EXPECT_EQ(touches, 1);
}

// The list needs no lock because the worker only queues the calls and the main loop alone runs
// them. The flag is atomic since a call on the wrong thread would write it from there.
TEST_F(DirectorTest, WorkFromOtherThreadsRunsOnTheMainLoopInOrder) {
    std::vector<int> seen;
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> offMain{false};
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) {
            // The index is captured by value because the call runs long after its turn of the loop
            // has ended.
            director().performInMainThread([&, i] {
                if (std::this_thread::get_id() != mainThread) offMain = true;
                seen.push_back(i);
            });
        }
    });
    worker.join();
    EXPECT_TRUE(seen.empty());  // nothing runs until the next frame
    advanceFrames(1);
    ASSERT_EQ(seen.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[i], i);
    EXPECT_FALSE(offMain);
}

TEST_F(DirectorTest, StoppedAnimationAndPauseFreezeTheGame) {
    int ticks = 0;
    scene().schedule([&](float) { ++ticks; }, "t");
    director().stopAnimation();
    advanceFrames(3);
    EXPECT_EQ(ticks, 0);
    director().startAnimation();
    // The animation is running again here, so the second zero is due to the pause alone. The final
    // count of exactly 3 shows that frozen frames are not made up for later.
    director().pause();
    advanceFrames(3);
    EXPECT_EQ(ticks, 0);
    director().resume();
    advanceFrames(3);
    EXPECT_EQ(ticks, 3);
}

}  // namespace

namespace {

// Keeps the quads of the last frame.
class QuadLog : public NullRenderer {
public:
    // Clearing at the start of a frame, not at its end, leaves the quads readable after
    // advanceFrames returns.
    void beginFrame(Color4F c, Size v, Size f) override {
        NullRenderer::beginFrame(c, v, f);
        quads.clear();
    }
    // Quads are appended in drawing order, so in the test below the parent's comes first and its
    // child's second.
    void drawQuads(const Texture* t, const Quad* q, size_t n, BlendMode b,
                   const ShaderProgram* p) override {
        NullRenderer::drawQuads(t, q, n, b, p);
        quads.insert(quads.end(), q, q + n);
    }
    std::vector<Quad> quads;
};

TEST_F(DirectorTest, SnappingDrawsNodesOnWholePixelsWithChildrenKeepingTheirPlace) {
    // This hides the fixture's list of the same name.
    QuadLog log;
    director().setRenderer(&log);
    director().setFrameSize(Size(540, 960));  // a pixel is 2 x 2 design units
    auto parent = LayerColor::create(Color4B(255, 0, 0, 255), 100, 100);
    auto child = LayerColor::create(Color4B(0, 255, 0, 255), 20, 20);
    child->setPosition(33.3f, 10.1f);
    parent->addChild(child);
    scene().addChild(parent);
    // Halving turns design units into pixels: 102 gives 51, on the grid, while 101.3 gives 50.65
    // and fails.
    auto onGrid = [](float v) { return std::fabs(v / 2 - std::round(v / 2)) < 1e-3f; };

    director().setSnapToPixels(true);
    float childOffset = 0;
    // The steps add up to about 7 units across and 5.5 down, enough to cross several pixel
    // boundaries on both axes.
    for (int k = 0; k < 20; ++k) {
        const Vec2 at(101.3f + 0.37f * k, 200.7f - 0.29f * k);
        parent->setPosition(at);
        advanceFrames(1);
        ASSERT_EQ(log.quads.size(), 2u);
        const Quad& p = log.quads[0];
        const Quad& c = log.quads[1];
        EXPECT_TRUE(onGrid(p.bl.x) && onGrid(p.bl.y)) << k;
        EXPECT_LE(std::fabs(p.bl.x - at.x), 1.0f) << k;  // at most half a pixel off
        EXPECT_LE(std::fabs(p.bl.y - at.y), 1.0f) << k;
        // The child moves with its parent, never a pixel against it.
        if (k == 0) childOffset = c.bl.x - p.bl.x;
        // Were the two rounded separately, they would cross boundaries at different steps and this
        // distance would jump by a pixel, 2 units.
        EXPECT_FLOAT_EQ(c.bl.x - p.bl.x, childOffset) << k;
        EXPECT_FLOAT_EQ(c.tr.x - c.bl.x, 20.0f) << k;  // sizes are kept
    }
    // Only the drawing is rounded: the node's own place and touches stay exact.
    EXPECT_FLOAT_EQ(parent->getPosition().x, 101.3f + 0.37f * 19);
    EXPECT_NEAR(parent->convertToNodeSpace(Vec2(200, 300)).x, 200 - (101.3f + 0.37f * 19), 1e-3);

    director().setSnapToPixels(false);
    advanceFrames(1);
    // The parent is still at 108.33, or 54.165 pixels, so the whole-pixel places above came from
    // snapping.
    EXPECT_FALSE(onGrid(log.quads[0].bl.x));
    director().setRenderer(nullptr);
}

TEST_F(DirectorTest, SlowMotionOnThePixelGridChangesThePictureOnlyAPixelAtATime) {
    // Declared before the recorder that draws into it, so it is destroyed after it.
    NullRenderer target;
    FrameRecorder recorder(target);
    director().setRenderer(&recorder);
    director().setFrameSize(Size(540, 960));
    auto mover = LayerColor::create(Color4B(255, 0, 0, 255), 100, 100);
    scene().addChild(mover);
    auto framesDrawnMoving = [&](bool snap) {
        director().setSnapToPixels(snap);
        // This frame absorbs the change of snapping mode, so the count covers only the 40 moves.
        advanceFrames(1);
        const uint64_t before = recorder.getFramesDrawn();
        for (int k = 0; k < 40; ++k) {  // 4 design units: two pixels
            mover->setPosition(mover->getPosition() + Vec2(0.1f, 0));
            advanceFrames(1);
        }
        return recorder.getFramesDrawn() - before;
    };
    EXPECT_EQ(framesDrawnMoving(false), 40u);
    // Two pixels of travel cross two rounding points; the limit leaves room for one extra redraw.
    EXPECT_LE(framesDrawnMoving(true), 3u);
    director().setRenderer(nullptr);
}

}  // namespace
