/*
 * Plays animations on a sprite through Animate and checks which picture is shown after each
 * stretch of game frames. The fixture cuts eight frames from one strip and gives the sprite a
 * ninth, separate frame to start with. shown() turns the sprite's current frame into a small
 * number, so tests can compare it with an index worked out from the elapsed game frames. The
 * number of running actions then tells whether the animation has ended or is only holding its last
 * frame. Later tests nest Animate in other actions, clone it, and take away its sprite or its
 * cache entry while it plays.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/animation/Animate.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationCache.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/Sprite.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

// Lies outside the indexes of frames_, so shown() can return it beside them.
constexpr int kOriginal = -1;

struct Moment {
    int frame;  // game frames of 1/60 s since the action started
    int shows;
};

class AnimateTest : public testsupport::HeadlessAppTest {
protected:
    // The base set-up comes first because the sprite is added to its scene at the end.
    void SetUp() override {
        HeadlessAppTest::SetUp();
        auto strip = Texture::create(Image(128, 16));
        for (int i = 0; i < 8; ++i) {
            // Frame i covers x from i * 16 to i * 16 + 16, so the eight fill the 128 pixels
            // exactly.
            frames_.push_back(SpriteFrame::create(strip, Rect(i * 16.0f, 0, 16, 16)));
        }
        original_ = SpriteFrame::create(Texture::create(Image(8, 8)));
        sprite_ = Sprite::createWithSpriteFrame(original_);
        scene().addChild(sprite_);
    }

    void TearDown() override {
        HeadlessAppTest::TearDown();
        // The caches are singletons that outlast a test, so they are dropped here to keep one
        // test's entries out of the next.
        AnimationCache::destroyInstance();
        TextureCache::destroyInstance();
    }

    // The first `count` test frames, one unit each.
    RefPtr<Animation> strip(int count, float delay, unsigned loops = 1) {
        // `count` must lie between 0 and 8; nothing checks it, and a larger one would read past
        // the end of frames_.
        std::vector<RefPtr<SpriteFrame>> f(frames_.begin(), frames_.begin() + count);
        return Animation::createWithSpriteFrames(f, delay, loops);
    }

    // Which test frame `s` shows: 0..7, kOriginal, or -2 for anything else.
    int shown(const Sprite* s = nullptr) const {
        const SpriteFrame* f = (s ? s : sprite_.get())->getSpriteFrame();
        // Frames are told apart by pointer, not by content: another frame with the same texture
        // and rectangle would count as -2.
        if (f == original_.get()) return kOriginal;
        for (size_t i = 0; i < frames_.size(); ++i) {
            if (frames_[i].get() == f) return static_cast<int>(i);
        }
        return -2;
    }

    // Advances to each moment in turn, checking the frame shown there.
    void expectMoments(const std::vector<Moment>& moments) {
        int at = 0;
        for (const Moment& m : moments) {
            // Only the difference is advanced, so moments must be in rising order and the action
            // must have started just before the call. For {5, 0}, {6, 1} that means 5 frames, then
            // 1.
            advanceFrames(m.frame - at);
            at = m.frame;
            EXPECT_EQ(shown(), m.shows) << "after " << m.frame << " frames";
        }
    }

    std::vector<RefPtr<SpriteFrame>> frames_;
    RefPtr<SpriteFrame> original_;
    RefPtr<Sprite> sprite_;
};

TEST_F(AnimateTest, EachFrameGivesWayExactlyOnItsBoundary) {
    // 0.1 s a frame is six game frames.
    sprite_->runAction(Animate::create(strip(3, 0.1f)));
    EXPECT_EQ(shown(), 0);  // at once, before any frame has run
    // The index is the game frame divided by 6: 11 gives 1 and 12 gives 2. At 18 it would be 3,
    // past the end, so the last frame stays and the action finishes.
    expectMoments({{1, 0}, {5, 0}, {6, 1}, {11, 1}, {12, 2}, {17, 2}});
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 1u);
    advanceFrames(1);
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, EveryStepShowsTheFrameItsMomentFallsIn) {
    // Frame times are sums of floats, which land a hair either side of the boundaries; these
    // lengths and counts are ones where that goes wrong without care.
    struct Case {
        int gameFramesEach;
        int frames;
        unsigned loops;
    };
    // With one game frame each, every step falls on a boundary; the larger cases also check the
    // steps between boundaries.
    for (const Case& c : {Case{1, 3, 1}, Case{1, 5, 2}, Case{1, 6, 3}, Case{1, 7, 3}, Case{2, 4, 2},
                          Case{3, 5, 2}, Case{6, 8, 1}, Case{5, 7, 4}}) {
        SCOPED_TRACE(testing::Message() << c.gameFramesEach << " game frames each, " << c.frames
                                        << " frames, " << c.loops << " loops");
        sprite_->runAction(Animate::create(strip(c.frames, c.gameFramesEach / 60.0f, c.loops)));
        EXPECT_EQ(shown(), 0);
        const int steps = c.gameFramesEach * c.frames * static_cast<int>(c.loops);
        // Stops one short of the end, where the formula no longer holds. For Case{3, 5, 2}, n = 17
        // gives 17 / 3 = 5 and 5 % 5 = 0, the start of the second loop; n = 30 would give 0 too,
        // but the animation ends on frame 4.
        for (int n = 1; n < steps; ++n) {
            advanceFrames(1);
            ASSERT_EQ(shown(), (n / c.gameFramesEach) % c.frames) << "after " << n << " frames";
        }
        advanceFrames(1);
        EXPECT_EQ(shown(), c.frames - 1);
        EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(AnimateTest, LoopsStartOverAtFrameZeroAndEndOnTheLastFrame) {
    auto anim = strip(2, 0.1f, 3);
    // The duration counts all loops: 2 frames * 0.1 s * 3 = 0.6 s, or 36 game frames. At 36 the
    // last frame stays instead of wrapping to 0.
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.6f);
    sprite_->runAction(Animate::create(anim));
    expectMoments(
        {{5, 0}, {6, 1}, {11, 1}, {12, 0}, {18, 1}, {24, 0}, {29, 0}, {30, 1}, {35, 1}, {36, 1}});
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, FramesLastAsManyUnitsAsTheySay) {
    // 1, 3 and 2 units of 0.05 s: [0, 0.05), [0.05, 0.2), [0.2, 0.3).
    auto anim = Animation::create(
        {AnimationFrame::create(frames_[0], 1), AnimationFrame::create(frames_[1], 3),
         AnimationFrame::create(frames_[2], 2)},
        0.05f);
    EXPECT_FLOAT_EQ(anim->getTotalDelayUnits(), 6.0f);
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.3f);
    auto animate = Animate::create(anim);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.3f);
    sprite_->runAction(animate);
    // A unit is three game frames, so the changes come at 3 and at 3 + 9 = 12, and the end at 18.
    expectMoments({{2, 0}, {3, 1}, {11, 1}, {12, 2}, {17, 2}, {18, 2}});
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, TheEndShowsTheLastOrTheOriginalFrameAsAsked) {
    struct Case {
        bool restore;
        int atEnd;
        int afterEarlyStop;
    };
    for (const Case& c : {Case{false, 2, 1}, Case{true, kOriginal, kOriginal}}) {
        SCOPED_TRACE(c.restore ? "restoring" : "keeping");
        auto anim = strip(3, 0.1f);
        anim->setRestoreOriginalFrame(c.restore);

        // The frame to restore is the one the sprite shows when the action starts. Without this
        // reset the restoring case would begin with frame 1, left over from the keeping case.
        sprite_->setSpriteFrame(original_);
        sprite_->runAction(Animate::create(anim));
        advance(0.15);
        EXPECT_EQ(shown(), 1);
        // 0.35 s in all, past the 0.3 s the three frames last.
        advance(0.2);
        EXPECT_EQ(shown(), c.atEnd);

        sprite_->setSpriteFrame(original_);
        Action* a = sprite_->runAction(Animate::create(anim));
        advance(0.15);
        // Stopped half way, at 0.15 of 0.3 s: restoring must happen on an early stop too, not only
        // at the natural end.
        sprite_->stopAction(a);
        EXPECT_EQ(shown(), c.afterEarlyStop);
    }
}

TEST_F(AnimateTest, RepeatForeverStaysInStepOverManyRounds) {
    sprite_->runAction(RepeatForever::create(Animate::create(strip(2, 0.1f))));
    // 50 rounds; the time carried from round to round must not drift off the frame grid.
    for (int n = 1; n <= 600; ++n) {
        advanceFrames(1);
        // A round is 12 game frames. At n = 12 the old round ends and the new one must already
        // show frame 0 in the same step.
        ASSERT_EQ(shown(), (n / 6) % 2) << "after " << n << " frames";
    }
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 1u);
}

TEST_F(AnimateTest, RestoringAnimationInsideRepeatForeverNeverShowsTheOriginalBetweenRounds) {
    auto anim = strip(2, 0.1f);
    anim->setRestoreOriginalFrame(true);
    sprite_->runAction(RepeatForever::create(Animate::create(anim)));
    for (int n = 1; n <= 60; ++n) {
        advanceFrames(1);
        ASSERT_EQ(shown(), (n / 6) % 2) << "after " << n << " frames";
    }
    sprite_->stopAllActions();
    // Gets the first picture back after five rounds, so no later round took the animation's own
    // last frame for the original.
    EXPECT_EQ(shown(), kOriginal);
}

TEST_F(AnimateTest, PlaysInTurnInsideASequence) {
    auto first = strip(2, 0.1f);
    auto second = Animation::createWithSpriteFrames({frames_[2], frames_[3]}, 0.1f);
    // A value shown() never returns, so a call-back that did not run cannot pass for one that did.
    int shownAtCallBack = -3;
    sprite_->runAction(Sequence::create({
        Animate::create(first),
        CallFunc::create([&] { shownAtCallBack = shown(); }),
        DelayTime::create(0.1f),
        Animate::create(second),
    }));
    advanceFrames(6);
    EXPECT_EQ(shown(), 1);
    advanceFrames(6);  // 0.2 s: the first is over and holds its last frame
    EXPECT_EQ(shownAtCallBack, 1);
    EXPECT_EQ(shown(), 1);
    advanceFrames(5);
    EXPECT_EQ(shown(), 1);
    advanceFrames(1);  // 0.3 s: the second begins
    EXPECT_EQ(shown(), 2);
    advanceFrames(6);
    EXPECT_EQ(shown(), 3);
    advanceFrames(6);
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, ClonesKeepTheirOwnPlaceInTime) {
    auto animate = Animate::create(strip(3, 0.1f));
    auto other = Sprite::createWithSpriteFrame(original_);
    scene().addChild(other);
    sprite_->runAction(animate);
    advanceFrames(6);
    // The action is 0.1 s in and on frame 1, but its clone starts from zero. Six game frames later
    // they are on frames 2 and 1.
    other->runAction(animate->clone());
    EXPECT_EQ(shown(other.get()), 0);
    advanceFrames(6);
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(shown(other.get()), 1);
}

TEST_F(AnimateTest, AnimationsWithNothingToPlayFinishQuietly) {
    EXPECT_EQ(Animate::create(nullptr), nullptr);

    // No frames: done at once, the sprite untouched.
    sprite_->runAction(Animate::create(Animation::create()));
    advanceFrames(1);
    EXPECT_EQ(shown(), kOriginal);
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);

    // Frames of no length, and null frames, which are dropped.
    auto zero = Animation::create(
        {AnimationFrame::create(frames_[0], 0), nullptr, AnimationFrame::create(nullptr, 1)}, 0.1f);
    EXPECT_EQ(zero->getFrames().size(), 1u);
    EXPECT_EQ(zero->getDuration(), 0.0f);
    // A round of no length uses up no time, so a repeat that kept starting rounds until the step's
    // time was spent would never return.
    sprite_->runAction(RepeatForever::create(Animate::create(zero)));
    advanceFrames(3);
    EXPECT_EQ(shown(), 0);

    // On a node that is not a sprite there is nothing to change.
    auto plain = Node::create();
    scene().addChild(plain);
    plain->runAction(Animate::create(strip(2, 0.1f)));
    advance(0.5);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, ASpriteDestroyedMidAnimationTakesItsActionAlong) {
    auto anim = strip(3, 0.1f);
    anim->setRestoreOriginalFrame(true);
    {
        auto doomed = Sprite::createWithSpriteFrame(original_);
        scene().addChild(doomed);
        doomed->runAction(Animate::create(anim));
        advance(0.15);
        // Leaves the scene without stopping its actions; the end of the block then drops the
        // test's reference. Restoring is on, so a leftover action would still have a frame to put
        // back on a sprite that is gone.
        doomed->removeFromParentAndCleanup(false);  // the action is still registered
    }
    advanceFrames(30);
    EXPECT_EQ(anim->getReferenceCount(), 1);  // nothing of the action is left
}

TEST_F(AnimateTest, FramesFromPictureFilesAndTheCache) {
    Image dot(5, 3);
    ASSERT_TRUE(dot.savePng(tempDir() + "/walk1.png"));
    FileUtils::getInstance()->addSearchPath(tempDir());

    auto anim = Animation::create({}, 0.1f);
    EXPECT_TRUE(anim->addSpriteFrameWithFile("walk1.png"));
    EXPECT_FALSE(anim->addSpriteFrameWithFile("no_such_walk.png"));
    anim->addSpriteFrame(nullptr);
    // The second frame is one of the fixture's, so shown() can name it; the one loaded from the
    // file would give -2.
    anim->addSpriteFrame(frames_[3]);
    ASSERT_EQ(anim->getFrames().size(), 2u);
    EXPECT_EQ(anim->getFrames()[0]->getSpriteFrame()->getOriginalSize(), Size(5, 3));
    // Two frames of one unit each: neither the missing file nor the null frame added any time.
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.2f);

    auto* cache = AnimationCache::getInstance();
    cache->addAnimation(anim, "walk");
    cache->addAnimation(nullptr, "walk");  // ignored, the walk stays
    EXPECT_EQ(cache->getAnimation("walk"), anim.get());
    EXPECT_EQ(cache->getAnimation("run"), nullptr);

    sprite_->runAction(Animate::create(cache->getAnimation("walk")));
    cache->removeAnimation("walk");
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    // With the cache entry gone as well, the running action has the last reference to the
    // animation.
    anim.reset();
    // The running action holds on to what it plays.
    advanceFrames(6);
    EXPECT_EQ(shown(), 3);
    // The content size follows the frame shown: 16 by 16 here, not the 5 by 3 of the picture
    // before it.
    EXPECT_EQ(sprite_->getContentSize(), Size(16, 16));
}

}  // namespace
