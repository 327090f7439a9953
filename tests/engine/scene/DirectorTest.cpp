#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

class DirectorTest : public testsupport::HeadlessAppTest {
protected:
    // Outlives the scenes, which still log when the director goes at the end of a test.
    std::vector<std::string> log;
};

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
    EXPECT_EQ(log, (std::vector<std::string>{"first:enter", "first:ready", "first:exit",
                                             "second:enter", "second:ready"}));
}

TEST_F(DirectorTest, FadeThroughBlackSwapsScenesAndBlocksTouchesMeanwhile) {
    auto home = makeScene(log, "home");
    director().replaceScene(home);
    advanceFrames(1);
    log.clear();

    auto play = makeScene(log, "play");
    int touches = 0;
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](const Touch&) { return ++touches, true; };
    play->setContentSize(Size(1080, 1920));
    director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, play.get());

    director().replaceSceneWithFade(play, 0.5f);
    advanceFrames(1);
    EXPECT_TRUE(director().isInTransition());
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

TEST_F(DirectorTest, WorkFromOtherThreadsRunsOnTheMainLoopInOrder) {
    std::vector<int> seen;
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> offMain{false};
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) {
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
    director().pause();
    advanceFrames(3);
    EXPECT_EQ(ticks, 0);
    director().resume();
    advanceFrames(3);
    EXPECT_EQ(ticks, 3);
}

}  // namespace
