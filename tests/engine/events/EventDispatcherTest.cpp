#include "engine/events/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

// A full-screen node with a touch listener that logs what it hears.
class EventDispatcherTest : public testsupport::HeadlessAppTest {
protected:
    struct Pad {
        RefPtr<Node> node;
        RefPtr<EventListenerTouchOneByOne> listener;
    };

    Pad addPad(Node* parent, const std::string& name, int z, bool claim, bool swallow) {
        Pad p{Node::create(), EventListenerTouchOneByOne::create()};
        p.node->setContentSize(Size(1080, 1920));
        p.listener->setSwallowTouches(swallow);
        p.listener->onTouchBegan = [this, name, claim](const Touch&) {
            log.push_back(name + ":began");
            return claim;
        };
        p.listener->onTouchMoved = [this, name](const Touch&) { log.push_back(name + ":moved"); };
        p.listener->onTouchEnded = [this, name](const Touch&) { log.push_back(name + ":ended"); };
        p.listener->onTouchCancelled = [this, name](const Touch&) {
            log.push_back(name + ":cancelled");
        };
        parent->addChild(p.node, z, name);
        director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(p.listener,
                                                                                p.node.get());
        return p;
    }

    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(EventDispatcherTest, FrontMostHearsFirstAndSwallowingStopsTheRest) {
    addPad(&scene(), "back", 0, true, false);
    Pad middle = addPad(&scene(), "middle", 1, true, true);
    addPad(&scene(), "front", 1, false, false);  // same z, later: in front of "middle"

    drag(Vec2(100, 100), Vec2(200, 100), 0.05, 2);
    EXPECT_EQ(log,
              (Log{"front:began", "middle:began", "middle:moved", "middle:moved", "middle:ended"}));

    // Without swallowing, every listener behind the claimer is asked too and may claim.
    log.clear();
    middle.listener->setSwallowTouches(false);
    tap(Vec2(10, 10));
    EXPECT_EQ(log,
              (Log{"front:began", "middle:began", "back:began", "middle:ended", "back:ended"}));
}

TEST_F(EventDispatcherTest, ChildrenAreInFrontOfTheirParentAndNegativeZBehindIt) {
    Pad parent = addPad(&scene(), "parent", 0, false, false);
    addPad(parent.node.get(), "under", -1, false, false);
    addPad(parent.node.get(), "over", 0, false, false);
    tap(Vec2(5, 5));
    EXPECT_EQ(log, (Log{"over:began", "parent:began", "under:began"}));
}

TEST_F(EventDispatcherTest, HiddenPausedAndOffStageListenersHearNothing) {
    Pad hiddenParent = addPad(&scene(), "hidden-parent", 3, false, false);
    addPad(hiddenParent.node.get(), "child-of-hidden", 0, false, false);
    hiddenParent.node->setVisible(false);
    Pad paused = addPad(&scene(), "paused", 2, false, false);
    paused.node->pause();
    Pad gone = addPad(&scene(), "gone", 1, false, false);
    gone.node->removeFromParentAndCleanup(false);
    addPad(&scene(), "plain", 0, false, false);

    tap(Vec2(5, 5));
    EXPECT_EQ(log, (Log{"plain:began"}));

    log.clear();
    paused.node->resume();
    hiddenParent.node->setVisible(true);
    tap(Vec2(5, 5));
    EXPECT_EQ(log,
              (Log{"child-of-hidden:began", "hidden-parent:began", "paused:began", "plain:began"}));
}

TEST_F(EventDispatcherTest, AHandlerMayRemoveItsOwnNodeAndOtherListeners) {
    Pad back = addPad(&scene(), "back", 0, true, false);
    Pad front = addPad(&scene(), "front", 1, true, false);
    front.listener->onTouchBegan = [&](const Touch&) {
        log.push_back("front:began");
        front.node->removeFromParent();
        front.node.reset();  // the last handle: only the dispatcher keeps it alive now
        director().getEventDispatcher()->removeEventListener(back.listener.get());
        return true;
    };
    tap(Vec2(5, 5));
    // The front went with its node, so its claim ends silently; the removed back hears nothing.
    EXPECT_EQ(log, (Log{"front:began"}));
    EXPECT_EQ(director().getEventDispatcher()->getActiveTouchCount(), 0u);
    log.clear();
    tap(Vec2(5, 5));
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDispatcherTest, TouchesArriveInDesignCoordinates) {
    director().setFrameSize(Size(540, 960));  // half the design size
    Vec2 seen;
    Pad pad = addPad(&scene(), "pad", 0, true, true);
    pad.listener->onTouchBegan = [&](const Touch& t) {
        seen = t.getLocation();
        return true;
    };
    director().handleTouch(TouchPhase::Began, 0, Vec2(54, 960 - 96));  // frame: y down
    director().handleTouch(TouchPhase::Ended, 0, Vec2(54, 960 - 96));
    EXPECT_TRUE(seen.fuzzyEquals(Vec2(108, 192), 1e-3f));
}

TEST_F(EventDispatcherTest, KeysReachEveryKeyboardListener) {
    std::vector<KeyCode> pressed;
    auto node = Node::create();
    scene().addChild(node);
    auto keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](KeyCode k) { pressed.push_back(k); };
    director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, node.get());
    pressKey(KeyCode::Left);
    pressKey(keyForChar('q'));
    EXPECT_EQ(pressed, (std::vector<KeyCode>{KeyCode::Left, static_cast<KeyCode>('Q')}));
    node->removeFromParent();
    node.reset();  // destroying the node takes its listener away
    pressKey(KeyCode::Right);
    EXPECT_EQ(pressed.size(), 2u);
}

}  // namespace
