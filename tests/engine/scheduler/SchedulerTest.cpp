/*
 * Steps simulated time and checks which scheduled call-backs have run by then, how often and in
 * what order. The fixture's tests schedule through nodes in a running scene and move time with
 * advance (seconds) or advanceFrames (frames), while the last test calls update on a bare
 * Scheduler. Call-backs count or log into locals captured by reference, so those locals must
 * outlive the last step that can fire them.
 */
#include "engine/scheduler/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

class SchedulerTest : public testsupport::HeadlessAppTest {
protected:
    // The scene keeps the node alive after the local handle is gone, so a raw pointer can be
    // returned. A test that takes the node out and needs it later must hold its own RefPtr.
    Node* addNode() {
        auto n = Node::create();
        scene().addChild(n);
        return n.get();
    }
};

TEST_F(SchedulerTest, IntervalRepeatDelayAndOneShotFireWhenDue) {
    Node* n = addNode();
    std::vector<std::string> log;
    // The inner lambda copies the pointer, because it runs long after record has returned.
    auto record = [&](const char* what) { return [&log, what](float) { log.push_back(what); }; };
    n->schedule(record("every-0.5"), 0.5f, "interval");
    n->schedule(record("thrice"), 0.1f, 2, 0.0f, "repeat");     // 3 calls at 0.1, 0.2, 0.3
    n->schedule(record("delayed"), 1.0f, 1, 0.25f, "delayed");  // at 0.25 and 1.25
    n->scheduleOnce(record("once"), 0.6f, "once");

    auto count = [&](const char* what) { return std::count(log.begin(), log.end(), what); };
    advance(0.3);
    EXPECT_EQ(count("thrice"), 3);
    EXPECT_EQ(count("delayed"), 1);
    EXPECT_EQ(count("every-0.5"), 0);
    advance(0.3);  // 0.6 s
    EXPECT_EQ(count("every-0.5"), 1);
    EXPECT_EQ(count("once"), 1);
    advance(1.4);  // 2.0 s
    // Fired at 0.5, 1.0, 1.5 and 2.0 s.
    EXPECT_EQ(count("every-0.5"), 4);
    EXPECT_EQ(count("thrice"), 3);
    EXPECT_EQ(count("delayed"), 2);
    EXPECT_EQ(count("once"), 1);
    EXPECT_TRUE(n->isScheduled("interval"));
    EXPECT_FALSE(n->isScheduled("once"));
    EXPECT_FALSE(n->isScheduled("thrice"));
}

TEST_F(SchedulerTest, SchedulingAKeyAgainReplacesIt) {
    Node* n = addNode();
    int first = 0, second = 0;
    n->schedule([&](float) { ++first; }, 0.5f, "kKeyTimer");
    // Stops short of the 0.5 s interval, so the old call-back has not run when it is replaced. The
    // new one fires 0.25, 0.5, 0.75 and 1.0 s after that.
    advance(0.4);
    n->schedule([&](float) { ++second; }, 0.25f, "kKeyTimer");
    advance(1.0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 4);  // counted from the new schedule, not the old one's start

    n->unschedule("kKeyTimer");
    advance(1.0);
    EXPECT_EQ(second, 4);
    EXPECT_FALSE(n->isScheduled("kKeyTimer"));
}

TEST_F(SchedulerTest, CallBacksMayChangeSchedulesAndRemoveTheirOwnNode) {
    Node* a = addNode();
    Node* b = addNode();
    int aCalls = 0, bCalls = 0, added = 0;
    a->schedule(
        [&](float) {
            ++aCalls;
            b->unschedule("b");                             // a later timer of this frame
            a->schedule([&](float) { ++added; }, "added");  // starts on the next frame
            a->unschedule("a");                             // itself
        },
        "a");
    b->schedule([&](float) { ++bCalls; }, "b");
    advanceFrames(1);
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(added, 0);
    // The timer added in the first frame runs in the second and third, hence two calls.
    advanceFrames(2);
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(added, 2);

    // A node that removes itself from inside its own update, with a captured `this`-like use
    // after the removal: the scheduler keeps it alive until the call-back returns.
    int after = 0;
    Node* c = addNode();
    c->schedule(
        [&, c](float) {
            c->removeFromParent();
            after += c->getTag() == Node::kInvalidTag ? 1 : 0;
        },
        "self");
    advanceFrames(3);
    EXPECT_EQ(after, 1);
}

TEST_F(SchedulerTest, PerFrameUpdatesRunInPriorityOrderAndStopWithCleanup) {
    struct Ticker : Node {
        std::vector<int>* log = nullptr;
        int id = 0;
        void update(float) override { log->push_back(id); }
    };
    std::vector<int> log;
    // These references keep a ticker alive after it leaves the scene.
    std::vector<RefPtr<Ticker>> tickers;
    for (int id : {1, 2, 3}) {
        auto t = makeRef<Ticker>();
        t->log = &log;
        t->id = id;
        scene().addChild(t);
        tickers.push_back(t);
    }
    // Lower numbers run first: id 2 at -1, id 3 at the default, id 1 at 5, whatever the order of
    // adding.
    tickers[0]->scheduleUpdateWithPriority(5);
    tickers[1]->scheduleUpdateWithPriority(-1);
    tickers[2]->scheduleUpdate();
    advanceFrames(1);
    EXPECT_EQ(log, (std::vector<int>{2, 3, 1}));

    tickers[2]->removeFromParent();  // cleanup ends its update
    log.clear();
    advanceFrames(1);
    EXPECT_EQ(log, (std::vector<int>{2, 1}));

    tickers[0]->pause();
    log.clear();
    advanceFrames(1);
    EXPECT_EQ(log, (std::vector<int>{2}));
}

TEST_F(SchedulerTest, RemovalWithoutCleanupKeepsSchedulesForWhenTheNodeComesBack) {
    Node* n = addNode();
    // Without this reference the removal below could free the node before it is added again.
    RefPtr<Node> keep(n);
    int calls = 0;
    n->schedule([&](float) { ++calls; }, "tick");
    n->removeFromParentAndCleanup(false);
    advanceFrames(5);
    EXPECT_EQ(calls, 0);  // off stage: paused
    scene().addChild(keep);
    advanceFrames(2);
    EXPECT_EQ(calls, 2);
}

TEST(SchedulerPlain, TargetsThatAreNotNodesWork) {
    Scheduler s;
    int target = 0, calls = 0;
    s.schedule([&](float) { ++calls; }, &target, "k", 1.0f, Scheduler::kRepeatForever, 0, false);
    for (int i = 0; i < 180; ++i) s.update(1.0f / 60);
    EXPECT_EQ(calls, 3);
    s.pauseTarget(&target);
    // Two seconds pass while paused and must not be made up on resuming.
    for (int i = 0; i < 120; ++i) s.update(1.0f / 60);
    EXPECT_EQ(calls, 3);
    s.resumeTarget(&target);
    // One 5 s step over a 1 s interval gives five calls, so 3 becomes 8.
    s.update(5.0f);  // a long frame catches up
    EXPECT_EQ(calls, 8);
    s.unscheduleAllForTarget(&target);
    EXPECT_FALSE(s.isScheduled("k", &target));
}

}  // namespace
