/*
 * Drives ObjectManager and GameObject with small JSON files and three sprite frames made on the
 * spot, so no game content is needed. SetUp puts the frames in the shared cache and the files on
 * the search path; the tests then ask for animations by name, first straight from the manager and
 * then through a game object that plays them. The manager is shared state, so TearDown clears it
 * between tests.
 */
#include "board/ObjectManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "board/GameObject.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

class ObjectManagerTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        FileUtils::getInstance()->addSearchPath(tempDir(), true);
        for (const char* name : {"mark_0.png", "mark_1.png", "mark_2.png"}) {
            SpriteFrameCache::getInstance()->addSpriteFrame(
                SpriteFrame::create(Texture::create(Image(8, 8))), name);
        }
        // Besides the good entry, one animation lists frames that are not in the cache and one has
        // a number for its name and no delay. The good one must still load with both beside it.
        write("combine.json", R"({"plist": "marks.plist", "startFrame": "mark_0.png", "animate": [
            {"name": "idle1", "delay": 0.1, "frames": ["mark_1.png", "mark_2.png"]},
            {"name": "ghost", "delay": 0.1, "frames": ["nowhere_1.png", "nowhere_2.png"]},
            {"name": 7, "frames": ["mark_1.png"]}]})");
        write("broken.json", "{ not json");
    }
    void TearDown() override {
        // builtAnimationCount() is checked as an exact number, so animations cached by one test
        // must not reach the next.
        ObjectManager::clearManager();
        HeadlessAppTest::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(tempDir() + "/" + name) << text;
    }
};

TEST_F(ObjectManagerTest, AnimationsAreBuiltOnceAndCached) {
    auto* om = ObjectManager::sharedManager();
    Animation* a = om->animationByName("idle1", "combine");
    Animation* b = om->animationByName("idle1", "combine");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(om->builtAnimationCount(), 1);
    EXPECT_EQ(a->getFrames().size(), 2u);
    EXPECT_FLOAT_EQ(a->getDelayPerUnit(), 0.1f);
    EXPECT_EQ(om->plistFileForObject("combine"), "marks.plist");
    EXPECT_EQ(om->startFrameForAnim("idle1", "combine"), "mark_1.png");

    // Frames the cache does not hold are skipped: an animation with no frames.
    Animation* ghost = om->animationByName("ghost", "combine");
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->getFrames().empty());
    EXPECT_EQ(om->animationByName("nope", "combine"), nullptr);
    EXPECT_EQ(om->animationByName("idle1", "missing"), nullptr);
}

TEST_F(ObjectManagerTest, GameObjectsPlayByNameAndSurviveBadFiles) {
    auto g = GameObject::create("combine");
    ASSERT_TRUE(g);
    scene().addChild(g);
    EXPECT_EQ(g->getSpriteFrame(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("mark_0.png"));
    EXPECT_TRUE(g->isHaveAnimationName("idle1"));
    EXPECT_FALSE(g->isHaveAnimationName("idle9"));

    // A repeat count of 0 starts no action at all.
    g->playAnimation("idle1", 0);
    EXPECT_EQ(g->getNumberOfRunningActions(), 0u);
    g->playAnimationForever("idle1");
    // At 0.1 s a frame, 0.15 s falls in the second of the two frames; 0.25 s in total is 0.05 s
    // into the next pass, so the first frame shows again.
    advance(0.15);
    EXPECT_EQ(g->getSpriteFrame(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("mark_2.png"));
    advance(0.1);  // round again
    EXPECT_EQ(g->getSpriteFrame(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("mark_1.png"));
    g->reset();
    EXPECT_EQ(g->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(g->getSpriteFrame(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("mark_0.png"));

    auto broken = GameObject::create("broken");
    ASSERT_TRUE(broken);  // a sprite without animations
    EXPECT_FALSE(broken->isHaveAnimationName("idle1"));
    EXPECT_FALSE(ObjectManager::sharedManager()->loadObject("broken"));
}

}  // namespace
