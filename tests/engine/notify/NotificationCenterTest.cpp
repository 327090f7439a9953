#include "engine/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Node.h"
#include "tests/support/HeadlessAppTest.h"

using engine::Node;
using engine::NotificationCenter;
using engine::ObserverHandle;
using engine::RefPtr;
using engine::Value;

namespace {

using Log = std::vector<std::string>;

class NotificationCenterTest : public ::testing::Test {
protected:
    void TearDown() override { NotificationCenter::destroyInstance(); }
    NotificationCenter& nc() { return *NotificationCenter::getInstance(); }
    // An observer that logs `tag` and the value.
    ObserverHandle logger(const std::string& name, const std::string& tag) {
        return nc().observe(name, [this, tag](const Value& v) {
            log.push_back(tag + (v.isNull() ? "" : v.asString()));
        });
    }
    Log log;
};

TEST_F(NotificationCenterTest, PostsReachObserversInRegistrationOrderWithTheirValue) {
    ObserverHandle b = logger("gem", "B");
    ObserverHandle a = logger("gem", "A");
    ObserverHandle login =
        nc().observe("login", [&](const Value& v) { log.push_back(v.isNull() ? "null" : "?"); });
    nc().postNotification("gem", Value(5));
    nc().postNotification("login");
    nc().postNotification("nobody-listens", Value("x"));
    EXPECT_EQ(log, (Log{"B5", "A5", "null"}));
    EXPECT_EQ(nc().observerCount("gem"), 2u);
}

TEST_F(NotificationCenterTest, DestroyingOrResettingTheHandleEndsTheObserver) {
    ObserverHandle kept = logger("n", "kept");
    {
        ObserverHandle scoped = logger("n", "scoped");
        nc().postNotification("n");
    }
    ObserverHandle reset = logger("n", "reset");
    EXPECT_TRUE(reset.isActive());
    reset.reset();
    EXPECT_FALSE(reset.isActive());
    reset.reset();  // twice is fine
    nc().postNotification("n");
    EXPECT_EQ(log, (Log{"kept", "scoped", "kept"}));
    EXPECT_EQ(nc().observerCount("n"), 1u);

    // Moving hands the registration over; assigning over a handle ends what it held.
    log.clear();
    ObserverHandle moved = std::move(kept);
    EXPECT_FALSE(kept.isActive());  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_TRUE(moved.isActive());
    nc().postNotification("n");
    moved = logger("n", "other");
    nc().postNotification("n");
    EXPECT_EQ(log, (Log{"kept", "other"}));

    EXPECT_FALSE(nc().observe("n", nullptr).isActive()) << "no handler, no observer";
    EXPECT_FALSE(ObserverHandle().isActive());
}

TEST_F(NotificationCenterTest, HandlersMayEndAndAddObserversDuringAPost) {
    ObserverHandle a, b, c, d;
    a = nc().observe("n", [&, tag = std::string("A")](const Value&) {
        log.push_back(tag);
        b.reset();             // later in this post: skipped
        a.reset();             // itself: this handler still runs to its end
        c = logger("n", "C");  // hears only later posts
        log.push_back(tag + " done");
    });
    b = logger("n", "B");
    d = logger("n", "D");
    nc().postNotification("n");
    EXPECT_EQ(log, (Log{"A", "A done", "D"}));
    log.clear();
    nc().postNotification("n");
    EXPECT_EQ(log, (Log{"D", "C"})) << "delivery keeps the order of registration";
    EXPECT_EQ(nc().observerCount("n"), 2u);
}

TEST_F(NotificationCenterTest, AHandleOutlivingTheCenterIsHarmless) {
    ObserverHandle early = logger("n", "early");
    ObserverHandle late = logger("n", "late");
    NotificationCenter::destroyInstance();
    EXPECT_FALSE(early.isActive());
    early.reset();
    // A new center knows nothing of the old handles, and they cannot end its observers.
    ObserverHandle fresh = logger("n", "fresh");
    nc().postNotification("n");
    { ObserverHandle gone = std::move(late); }
    nc().postNotification("n");
    EXPECT_EQ(log, (Log{"fresh", "fresh"}));
    EXPECT_EQ(nc().observerCount("n"), 1u);
}

TEST_F(NotificationCenterTest, ACenterDestroyedDuringAPostCallsNobodyElse) {
    ObserverHandle first = nc().observe("n", [&](const Value&) {
        log.push_back("first");
        NotificationCenter::destroyInstance();
    });
    ObserverHandle second = logger("n", "second");
    nc().postNotification("n");
    EXPECT_EQ(log, (Log{"first"}));
    EXPECT_FALSE(second.isActive());
}

// --- observers owned by nodes

class NodeObserverTest : public testsupport::HeadlessAppTest {
protected:
    NotificationCenter& nc() { return *NotificationCenter::getInstance(); }
    // A node on stage that logs `tag` for each post of "n".
    RefPtr<Node> listeningNode(const std::string& tag) {
        auto n = Node::create();
        n->observe("n", [this, tag](const Value&) { log.push_back(tag); });
        scene().addChild(n);
        return n;
    }
    Log log;
};

TEST_F(NodeObserverTest, TheObserverLivesExactlyAsLongAsTheNode) {
    RefPtr<Node> node = listeningNode("node");
    nc().postNotification("n");
    // Off stage, paused or not, it still hears: it ends with the node, not with the stage.
    node->removeFromParent();
    node->pause();
    nc().postNotification("n");
    EXPECT_EQ(log, (Log{"node", "node"}));
    EXPECT_EQ(nc().observerCount("n"), 1u);
    node.reset();  // the last reference: the node is destroyed
    nc().postNotification("n");
    EXPECT_EQ(log, (Log{"node", "node"}));
    EXPECT_EQ(nc().observerCount("n"), 0u);
}

TEST_F(NodeObserverTest, ObserversOfNodesHearInTheOrderTheyRegistered) {
    RefPtr<Node> second = Node::create();
    RefPtr<Node> first = listeningNode("first");
    second->observe("n", [this](const Value&) { log.push_back("second"); });
    first->observe("n", [this](const Value&) { log.push_back("first again"); });
    nc().postNotification("n");
    EXPECT_EQ(log, (Log{"first", "second", "first again"}));
}

TEST_F(NodeObserverTest, ANodeDestroyedDuringAPostIsNeverCalled) {
    // The front handler removes the node behind it; the scene held its last reference.
    Node* victim = nullptr;
    RefPtr<Node> killer = Node::create();
    killer->observe("n", [&](const Value&) {
        log.push_back("killer");
        victim->removeFromParent();
    });
    scene().addChild(killer);
    victim = listeningNode("victim").get();  // only the scene keeps it
    listeningNode("after");
    nc().postNotification("n");
    EXPECT_EQ(log, (Log{"killer", "after"}));
    EXPECT_EQ(nc().observerCount("n"), 2u);
}

TEST_F(NodeObserverTest, AHandlerMayDestroyItsOwnNode) {
    RefPtr<Node> created = Node::create();
    Node* self = created.get();
    scene().addChild(std::move(created));  // only the scene keeps it
    self->observe("n", [this, self, tag = std::string("self")](const Value&) {
        log.push_back(tag);
        self->removeFromParent();  // destroys the node and the handle this handler belongs to
        log.push_back(tag + " still running");  // the handler itself is kept until it returns
    });
    self->observe("n", [this](const Value&) { log.push_back("self, second observer"); });
    listeningNode("other");
    nc().postNotification("n");
    nc().postNotification("n");
    EXPECT_EQ(log, (Log{"self", "self still running", "other", "other"}));
}

TEST_F(NodeObserverTest, ANodeOutlivingTheCenterIsHarmless) {
    RefPtr<Node> node = listeningNode("node");
    NotificationCenter::destroyInstance();
    nc().postNotification("n");
    node->observe("n", [this](const Value&) { log.push_back("again"); });
    nc().postNotification("n");
    node->removeFromParent();
    node.reset();  // destroyed, with a dead handle of the old center and a live one
    nc().postNotification("n");
    EXPECT_EQ(log, (Log{"again"}));
    EXPECT_EQ(nc().observerCount("n"), 0u);
}

}  // namespace
