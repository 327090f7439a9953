/*
 * Runs actions on nodes in a headless app and checks where the node ends up, when call-backs fire
 * and when the action is gone from the node. Tests put a node into the scene, start actions on it,
 * step time by frames of 1/60 s or by seconds, and read the node back. Being in the scene matters,
 * because actions on a node outside it stand still. getNumberOfRunningActions tells a finished
 * action from one that merely stopped changing anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

class ActionsTest : public testsupport::HeadlessAppTest {
protected:
    // The scene's reference keeps the node alive once the local one goes, so the returned pointer
    // is good only while the node stays a child.
    Node* addNode(Vec2 at = Vec2()) {
        auto n = Node::create();
        n->setPosition(at);
        scene().addChild(n);
        return n.get();
    }
};

// Sets a flag when destroyed, to see that nothing keeps a removed node alive.
class Watched : public Node {
public:
    explicit Watched(bool* destroyed) : destroyed_(destroyed) {}
    ~Watched() override { *destroyed_ = true; }

private:
    // Written from the destructor, so the flag must outlive the node.
    bool* destroyed_;
};

TEST_F(ActionsTest, ShortMoveEndsExactlyAtItsTargetOnTheFrameThatCoversItsDuration) {
    // These values have no exact binary form, so an end point reached by adding up rounded steps
    // could miss the target by a hair and fail the exact comparison below.
    const Vec2 target(123.456f, -78.9f);
    Node* n = addNode(Vec2(0.1f, 0.7f));
    n->runAction(MoveTo::create(0.06f, target));

    advanceFrames(3);  // 0.05 s: not there yet
    EXPECT_NE(n->getPosition(), target);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);

    advanceFrames(1);                     // 0.0667 s covers 0.06 s
    EXPECT_EQ(n->getPosition(), target);  // exactly, not nearly
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, EveryKindOfActionEndsExactlyAtItsEndValue) {
    Node* n = addNode(Vec2(0.3f, 0.1f));
    n->setScale(0.7f);
    // From 350 to 10 the short way is +20 degrees, so half way stands near 360; the long way would
    // be near 180 there. At the end the node must report 10, not 370.
    n->setRotation(350);
    n->setOpacity(10);
    n->setColor(Color3B(1, 2, 3));
    n->runAction(Spawn::create({
        MoveBy::create(0.1f, Vec2(0.2f, 0.6f)),
        ScaleTo::create(0.1f, 1.3f, 0.45f),
        RotateTo::create(0.1f, 10),
        FadeTo::create(0.1f, 201),
        TintTo::create(0.1f, Color3B(250, 128, 7)),
    }));
    advance(0.05);
    EXPECT_GT(n->getRotation(), 350.0f);  // the short way round, through 360
    advance(0.05);
    EXPECT_EQ(n->getPosition(), Vec2(0.3f, 0.1f) + Vec2(0.2f, 0.6f));
    EXPECT_EQ(n->getScaleX(), 1.3f);
    EXPECT_EQ(n->getScaleY(), 0.45f);
    EXPECT_EQ(n->getRotation(), 10.0f);
    EXPECT_EQ(n->getOpacity(), 201);
    EXPECT_EQ(n->getColor(), Color3B(250, 128, 7));

    // Two control points, then the end point. Half way along the cubic curve y is about 0.375 *
    // 300 + 0.375 * 300 = 225, while a straight line would stay below 1.
    BezierConfig curve{Vec2(50, 300), Vec2(250, 300), Vec2(300.5f, 0.25f)};
    n->runAction(BezierTo::create(0.2f, curve));
    advance(0.1);
    EXPECT_GT(n->getPositionY(), 100.0f);  // it really follows the curve
    advance(0.1);
    EXPECT_EQ(n->getPosition(), Vec2(300.5f, 0.25f));
}

TEST_F(ActionsTest, EasedPopInOvershootsThenSettles) {
    Node* n = addNode();
    n->setScale(0.1f);
    n->runAction(EaseBackOut(ScaleTo::create(0.3f, 1.0f)));
    float peak = 0;
    // 18 frames are the whole 0.3 s. The peak is sampled after every frame because the overshoot
    // is gone again by the end.
    for (int i = 0; i < 18; ++i) {
        advanceFrames(1);
        peak = std::max(peak, n->getScale());
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_EQ(n->getScale(), 1.0f);
}

TEST_F(ActionsTest, SequenceRunsItsCallBacksInOrderAndOnTime) {
    Node* n = addNode();
    std::vector<std::string> log;
    // The call-back keeps only the pointer, which is enough because every argument is a string
    // literal.
    auto note = [&](const char* what) {
        return CallFunc::create([&log, what] { log.push_back(what); });
    };
    n->runAction(Sequence::create({
        note("start"),
        DelayTime::create(0.1f),
        note("after-delay"),
        note("same-moment"),
        MoveBy::create(0.2f, Vec2(30, 0)),
        note("after-move"),
        Sequence::create({note("nested"), DelayTime::create(0.05f)}),
        note("end"),
    }));

    advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    advance(0.05);
    EXPECT_EQ(log.size(), 1u);
    // This makes 7 frames, about 0.117 s, which passes the 0.1 s delay. Both notes after it take
    // no time, so they run in the same step.
    advance(0.05);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "after-delay", "same-moment"}));
    // The whole sequence lasts 0.1 + 0.2 + 0.05 = 0.35 s, so it is well over by now, the nested
    // one included.
    advance(0.4);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "after-delay", "same-moment", "after-move",
                                             "nested", "end"}));
    EXPECT_EQ(n->getPosition(), Vec2(30, 0));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CallBackThatStopsItsOwnSequenceEndsIt) {
    Node* n = addNode();
    int after = 0;
    // The second call-back takes no time and would run in the same step as the first, so the stop
    // has to work between two children, not just from the next frame on.
    n->runAction(Sequence::create({
        CallFunc::create([n] { n->stopAllActions(); }),
        CallFunc::create([&] { ++after; }),
        MoveBy::create(0.1f, Vec2(10, 0)),
    }));
    advance(0.5);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(n->getPosition(), Vec2());
}

TEST_F(ActionsTest, RepeatForeverCarriesOnUntilStopped) {
    Node* n = addNode();
    int rounds = 0;
    n->runAction(RepeatForever::create(Sequence::create({
        MoveBy::create(0.25f, Vec2(10, 0)),
        CallFunc::create([&] { ++rounds; }),
    })));
    // Four rounds of 0.25 s, the fourth ending right at 1.0 s. Each MoveBy starts where the last
    // one left the node, so x adds up to 4 * 10, with a tolerance for the float sums.
    advance(1.0);
    EXPECT_EQ(rounds, 4);
    EXPECT_NEAR(n->getPositionX(), 40.0f, 1e-3f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);  // never done

    n->stopAllActions();
    advance(1.0);
    EXPECT_EQ(rounds, 4);
}

TEST_F(ActionsTest, RepeatRunsTheGivenNumberOfTimes) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(Repeat::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}), 3));
    // Rounds end at 0.1, 0.2 and 0.3 s, so two are done here. The further second has room for many
    // more, but the count stays at 3.
    advance(0.25);
    EXPECT_EQ(calls, 2);
    advance(1.0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RemoveSelfTakesTheNodeAwayAndEndsEverythingItRan) {
    bool destroyed = false;
    int ticks = 0;
    {
        // The block drops the test's own reference at its end. From there only the scene and the
        // engine can keep the node alive, so the flag shows whether all of them let go.
        auto w = makeRef<Watched>(&destroyed);
        scene().addChild(w);
        w->schedule([&](float) { ++ticks; }, "tick");
        w->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        // The endless rotation and the "tick" schedule are still going when RemoveSelf fires, so
        // both must end with the node.
        w->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create()}));
    }
    advance(0.1);
    EXPECT_EQ(scene().getChildrenCount(), 0u);
    EXPECT_TRUE(destroyed);
    int ticksAtRemoval = ticks;
    advance(0.5);
    EXPECT_EQ(ticks, ticksAtRemoval);
}

TEST_F(ActionsTest, TagsStopOneOrAll) {
    Node* n = addNode();
    for (int tag : {7, 7, 8}) {
        auto a = n->runAction(MoveBy::create(1, Vec2(1, 0)));
        // The tag is set after the action has started, so the lookup has to read the tag the
        // action carries now.
        a->setTag(tag);
    }
    EXPECT_NE(n->getActionByTag(8), nullptr);
    // Takes one of the two actions tagged 7, leaving 3 - 1 = 2; the call for all of that tag then
    // takes the other and leaves only tag 8.
    n->stopActionByTag(7);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    n->stopAllActionsByTag(7);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
}

TEST_F(ActionsTest, ActionsWaitWhileTheirNodeIsPausedOrOffStage) {
    auto offStage = Node::create();
    offStage->runAction(MoveTo::create(0.1f, Vec2(50, 0)));
    advance(0.5);
    EXPECT_EQ(offStage->getPosition(), Vec2());  // not in the running scene: nothing moves

    scene().addChild(offStage);
    Node* n = offStage.get();
    // Paused before any frame runs, so the move gets no step on stage. After a full second of app
    // time it still has not left the origin.
    n->pause();
    advance(0.5);
    EXPECT_EQ(n->getPosition(), Vec2());
    n->resume();
    advance(0.1);
    EXPECT_EQ(n->getPosition(), Vec2(50, 0));
}

TEST_F(ActionsTest, ShowHideAndFadeInOut) {
    Node* n = addNode();
    // Hide acts on frame 1, Show on frame 6 when the delay is over; the fade out then fills frames
    // 6 to 12 and the fade in 12 to 18.
    n->runAction(Sequence::create({Hide::create(), DelayTime::create(0.1f), Show::create(),
                                   FadeOut::create(0.1f), FadeIn::create(0.1f)}));
    advanceFrames(1);
    EXPECT_FALSE(n->isVisible());
    advanceFrames(5);  // 0.1 s
    EXPECT_TRUE(n->isVisible());
    advanceFrames(6);  // 0.2 s: faded out, fading in from here
    EXPECT_EQ(n->getOpacity(), 0);
    advanceFrames(6);
    EXPECT_EQ(n->getOpacity(), 255);
}

}  // namespace
