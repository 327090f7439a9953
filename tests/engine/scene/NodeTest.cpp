/*
 * Checks the node tree through its public calls: child order, lookup and removal, coordinate
 * conversion, cascading opacity and colour, enter and exit callbacks, and drawing. Many of the
 * checks need only a detached parent with a few children. Those on running state and drawing
 * attach nodes to the fixture's scene, which is already running, so entering happens inside
 * addChild. Only the drawing test has to advance frames, since its command counts come from the
 * renderer.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

class NodeTest : public testsupport::HeadlessAppTest {};

// Lists names in the order getChildren gives, which is what the ordering test compares.
std::vector<std::string> childNames(const Node& n) {
    std::vector<std::string> out;
    for (auto& c : n.getChildren()) out.push_back(c->getName());
    return out;
}

// Equal z values keep the order of adding, so b and e at -1 come first, then a and c at 0, then d
// at 2. Moving d to -5 later takes it from last to first.
TEST_F(NodeTest, ChildrenAreOrderedByZThenByArrival) {
    auto parent = Node::create();
    for (auto [name, z] : std::vector<std::pair<const char*, int>>{
             {"a", 0}, {"b", -1}, {"c", 0}, {"d", 2}, {"e", -1}}) {
        parent->addChild(Node::create(), z, name);
    }
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"b", "e", "a", "c", "d"}));

    parent->getChildByName("a")->setLocalZOrder(0);  // re-set: goes after its equals
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"b", "e", "c", "a", "d"}));
    parent->reorderChild(parent->getChildByName("d"), -5);
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"d", "b", "e", "c", "a"}));
}

TEST_F(NodeTest, LookupByTagAndNameAndRemoval) {
    auto parent = Node::create();
    parent->addChild(Node::create(), 0, 7);
    parent->addChild(Node::create(), 0, "leaf");
    // This reference keeps the grandchild alive after its parent is removed, so its cleared parent
    // pointer can still be checked.
    auto grandchild = Node::create();
    parent->getChildByTag(7)->addChild(grandchild, 0, 9);

    EXPECT_NE(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(parent->getChildByTag(9), nullptr);  // direct children only
    EXPECT_EQ(grandchild->getParent(), parent->getChildByTag(7));
    EXPECT_EQ(parent->getChildByName(""), nullptr);

    parent->removeChild(grandchild.get());  // not a child: nothing happens
    EXPECT_EQ(grandchild->getParent(), parent->getChildByTag(7));
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(grandchild->getParent(), nullptr);  // its parent is gone
    parent->removeChildByName("leaf");
    EXPECT_EQ(parent->getChildrenCount(), 0u);

    // A node with a parent cannot be added elsewhere.
    auto other = Node::create();
    auto kid = Node::create();
    parent->addChild(kid);
    // The call is refused and changes neither node: kid stays with its first parent.
    other->addChild(kid);
    EXPECT_EQ(kid->getParent(), parent.get());
    EXPECT_EQ(other->getChildrenCount(), 0u);
}

// The child's anchor is its local point (20, 10), which lands on (10, 10) in the parent and,
// doubled and shifted, on (120, 220) in the world. A point 10 further along local x turns to 10
// downwards, doubles to 20, and so lands on (120, 200).
TEST_F(NodeTest, SpaceConversionsFollowPositionAnchorScaleAndRotation) {
    auto parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    scene().addChild(parent);

    auto child = Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    child->setRotation(90);  // clockwise
    parent->addChild(child);

    // The child's centre sits at its position in the parent, so at 100 + 2*10 in the world.
    EXPECT_TRUE(child->convertToWorldSpace(Vec2(20, 10)).fuzzyEquals(Vec2(120, 220), 1e-3f));
    // Its local +x axis points down on screen after a clockwise quarter turn.
    EXPECT_TRUE(child->convertToWorldSpace(Vec2(30, 10)).fuzzyEquals(Vec2(120, 200), 1e-3f));
    EXPECT_TRUE(child->convertToNodeSpace(Vec2(120, 200)).fuzzyEquals(Vec2(30, 10), 1e-3f));
    // The AR form measures from the anchor point instead of the lower-left corner, so the anchor's
    // world place gives zero.
    EXPECT_TRUE(child->convertToNodeSpaceAR(Vec2(120, 220)).fuzzyEquals(Vec2(0, 0), 1e-3f));

    // The box is in the parent's space, so the parent's scale of 2 plays no part in it.
    Rect box = child->getBoundingBox();  // in the parent: 20 x 40 after the turn
    EXPECT_NEAR(box.size.width, 20, 1e-3f);
    EXPECT_NEAR(box.size.height, 40, 1e-3f);
    EXPECT_NEAR(box.getMidX(), 10, 1e-3f);
    EXPECT_NEAR(box.getMidY(), 10, 1e-3f);

    // Layers place their lower-left corner whatever the anchor.
    auto layer = Layer::create();
    layer->setPosition(5, 6);
    EXPECT_EQ(layer->convertToWorldSpace(Vec2()), Vec2(5, 6));
}

// A node's own opacity and its displayed one are separate values; cascading changes only the
// displayed one.
TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenAsked) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(child->getDisplayedOpacity(), 255);

    // Switching the cascade on applies the values set earlier to the children already there.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    child->setOpacity(128);
    // The two opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getOpacity(), 128);

    // A fade of the parent reaches a child added later too.
    auto late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
    parent->removeChild(late.get());
    // Once removed, the node goes back to showing its own full opacity.
    EXPECT_EQ(late->getDisplayedOpacity(), 255);
}

// Children are told before their parent both on entering and on leaving, so a parent's callback
// can count on its children having been told already.
TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree) {
    std::vector<std::string> log;
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    parent->setOnEnterCallback([&] { log.push_back("parent-enter"); });
    child->setOnEnterCallback([&] { log.push_back("child-enter"); });
    parent->setOnExitCallback([&] { log.push_back("parent-exit"); });
    child->setOnExitCallback([&] { log.push_back("child-exit"); });

    scene().addChild(parent);
    EXPECT_TRUE(child->isRunning());
    parent->removeFromParent();
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"child-enter", "parent-enter", "child-exit",
                                             "parent-exit"}));
}

TEST_F(NodeTest, RemovingSiblingsFromAnExitCallBackIsSafe) {
    auto parent = Node::create();
    scene().addChild(parent);
    std::vector<Node*> kids;
    for (int i = 0; i < 4; ++i) {
        auto k = Node::create();
        parent->addChild(k);
        // Plain pointers: the local reference ends with each turn, leaving the parent as the
        // node's owner.
        kids.push_back(k.get());
    }
    // This changes the child list while removeAllChildren is still working through it, and kids[2]
    // must still be alive when the callback runs. The removal has to cope with a sibling that has
    // already gone.
    kids[0]->setOnExitCallback([&] { parent->removeChild(kids[2]); });
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, HiddenNodesDrawNothingAndColourLayersDraw) {
    auto a = LayerColor::create(Color4B(10, 20, 30, 255), 100, 100);
    auto b = LayerColor::create(Color4B(10, 20, 30, 255), 100, 100);
    b->addChild(LayerColor::create(Color4B(1, 1, 1, 255), 10, 10));
    scene().addChild(a);
    scene().addChild(b);
    advanceFrames(1);
    // One command for each layer: a, b and the small one inside b.
    EXPECT_EQ(renderer().getFrameCommandCount(), 3u);
    b->setVisible(false);
    advanceFrames(1);
    // Hiding b also drops its child, though the child's own visibility was not touched. The count
    // covers the last frame only and does not add up over frames.
    EXPECT_EQ(renderer().getFrameCommandCount(), 1u);
}

}  // namespace
