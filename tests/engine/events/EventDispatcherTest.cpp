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

// --- keys

class KeyDispatchTest : public EventDispatcherTest {
protected:
    struct Keys {
        RefPtr<Node> node;
        RefPtr<EventListenerKeyboard> listener;
    };

    // A node with a keyboard listener that logs "name:down:<key>" and "name:up:<key>".
    Keys addKeys(Node* parent, const std::string& name, int z, bool swallow) {
        Keys k{Node::create(), makeListener(name, swallow)};
        parent->addChild(k.node, z, name);
        dispatcher().addEventListenerWithSceneGraphPriority(k.listener, k.node.get());
        return k;
    }
    RefPtr<EventListenerKeyboard> makeListener(const std::string& name, bool swallow) {
        auto l = EventListenerKeyboard::create();
        l->setSwallowKeys(swallow);
        l->onKeyPressed = [this, name](KeyCode k) { log.push_back(name + ":down:" + code(k)); };
        l->onKeyReleased = [this, name](KeyCode k) { log.push_back(name + ":up:" + code(k)); };
        return l;
    }
    static std::string code(KeyCode k) {
        switch (k) {
            case KeyCode::Back:
                return "back";
            case KeyCode::Left:
                return "left";
            default:
                return std::to_string(static_cast<int>(k));
        }
    }
    EventDispatcher& dispatcher() { return *director().getEventDispatcher(); }
};

TEST_F(KeyDispatchTest, ASwallowingListenerInFrontTakesTheKeyFromEveryoneBehind) {
    addKeys(&scene(), "screen", 0, false);
    Keys dialog = addKeys(&scene(), "dialog", 5, true);
    addKeys(dialog.node.get(), "button", 0, false);  // a child: in front of its dialog
    pressKey(KeyCode::Back);
    EXPECT_EQ(log,
              (Log{"button:down:back", "dialog:down:back", "button:up:back", "dialog:up:back"}));

    // A swallowing listener with no handlers at all still hides the keys: a plain modal layer.
    log.clear();
    dialog.listener->onKeyPressed = nullptr;
    dialog.listener->onKeyReleased = nullptr;
    pressKey(KeyCode::Left);
    EXPECT_EQ(log, (Log{"button:down:left", "button:up:left"}));
}

TEST_F(KeyDispatchTest, KeysFollowTheTouchOrder) {
    Keys parent = addKeys(&scene(), "parent", 0, false);
    addKeys(parent.node.get(), "under", -1, false);
    addKeys(parent.node.get(), "over", 0, false);
    addKeys(&scene(), "same-z-later", 0, false);
    dispatcher().addEventListenerWithFixedPriority(makeListener("fixed-low", false), -5);
    dispatcher().addEventListenerWithFixedPriority(makeListener("fixed-high", false), 3);
    director().handleKey(KeyCode::Left, true);
    EXPECT_EQ(log, (Log{"fixed-low:down:left", "same-z-later:down:left", "over:down:left",
                        "parent:down:left", "under:down:left", "fixed-high:down:left"}));

    // A negative fixed priority is in front of every node, and swallows like one.
    log.clear();
    dispatcher().addEventListenerWithFixedPriority(makeListener("fixed-front", true), -9);
    director().handleKey(KeyCode::Back, true);
    director().handleKey(KeyCode::Back, false);
    EXPECT_EQ(log, (Log{"fixed-front:down:back", "fixed-front:up:back"}));
}

TEST_F(KeyDispatchTest, HiddenPausedOrOffStageFrontListenersDoNotSwallow) {
    addKeys(&scene(), "screen", 0, false);
    Keys hiddenParent = addKeys(&scene(), "hidden-parent", 4, false);
    addKeys(hiddenParent.node.get(), "child-of-hidden", 0, true);
    hiddenParent.node->setVisible(false);
    Keys paused = addKeys(&scene(), "paused", 3, true);
    paused.node->pause();
    Keys offStage = addKeys(&scene(), "off-stage", 2, true);
    offStage.node->removeFromParentAndCleanup(false);
    Keys disabled = addKeys(&scene(), "disabled", 1, true);
    disabled.listener->setEnabled(false);
    pressKey(KeyCode::Back);
    EXPECT_EQ(log, (Log{"screen:down:back", "screen:up:back"}));

    log.clear();
    paused.node->resume();
    pressKey(KeyCode::Back);
    EXPECT_EQ(log, (Log{"paused:down:back", "paused:up:back"}));
}

TEST_F(KeyDispatchTest, ANonSwallowingFrontListenerLetsTheKeyThrough) {
    addKeys(&scene(), "screen", 0, false);
    addKeys(&scene(), "overlay", 1, false);
    pressKey(KeyCode::Back);
    EXPECT_EQ(log,
              (Log{"overlay:down:back", "screen:down:back", "overlay:up:back", "screen:up:back"}));
}

TEST_F(KeyDispatchTest, AReleaseGoesToTheListenersThatHeardThePress) {
    Keys screen = addKeys(&scene(), "screen", 0, false);
    // The screen opens a swallowing dialog on the press: the release is still the screen's.
    Keys dialog;
    screen.listener->onKeyPressed = [&](KeyCode k) {
        log.push_back("screen:down:" + code(k));
        dialog = addKeys(&scene(), "dialog", 5, true);
    };
    pressKey(KeyCode::Back);
    EXPECT_EQ(log, (Log{"screen:down:back", "screen:up:back"}));

    // The dialog closes on the press: the screen hears neither the press nor its release.
    log.clear();
    dialog.listener->onKeyPressed = [&](KeyCode k) {
        log.push_back("dialog:down:" + code(k));
        dialog.node->removeFromParent();
        dialog = Keys{};  // the last reference to the dialog
    };
    pressKey(KeyCode::Back);
    EXPECT_EQ(log, (Log{"dialog:down:back"}));

    // A listener that went hidden between press and release does not hear the release, and a
    // release without a press reaches nobody.
    log.clear();
    director().handleKey(KeyCode::Left, true);
    screen.node->setVisible(false);
    director().handleKey(KeyCode::Left, false);
    screen.node->setVisible(true);
    director().handleKey(KeyCode::Back, false);
    EXPECT_EQ(log, (Log{"screen:down:left"}));
}

TEST_F(KeyDispatchTest, ListenersMayBeRemovedDuringAKeyDispatch) {
    Keys back = addKeys(&scene(), "back", 0, false);
    Keys middle = addKeys(&scene(), "middle", 1, false);
    Keys front = addKeys(&scene(), "front", 2, false);
    front.listener->onKeyPressed = [&](KeyCode) {
        log.push_back("front:down");
        dispatcher().removeEventListener(middle.listener.get());  // later in this press
        front.node->removeFromParent();
        front = Keys{};  // its own node and listener go: only the dispatch keeps them
    };
    back.listener->onKeyReleased = [&](KeyCode) {
        log.push_back("back:up");
        dispatcher().removeAllEventListeners();
    };
    pressKey(KeyCode::Back);
    EXPECT_EQ(log, (Log{"front:down", "back:down:back", "back:up"}));
    log.clear();
    pressKey(KeyCode::Back);
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyDispatchTest, NothingIsDeliveredWhileTheDispatcherIsDisabled) {
    addKeys(&scene(), "screen", 0, false);
    dispatcher().setEnabled(false);
    director().handleKey(KeyCode::Back, true);
    dispatcher().setEnabled(true);
    director().handleKey(KeyCode::Back, false);  // its press was not heard
    director().handleKey(KeyCode::Left, true);
    dispatcher().setEnabled(false);
    director().handleKey(KeyCode::Left, false);
    dispatcher().setEnabled(true);
    EXPECT_EQ(log, (Log{"screen:down:left"}));
}

}  // namespace
