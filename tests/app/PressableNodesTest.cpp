/*
 * Builds small scenes of named menu items and checks which one PressableNodes picks for a name or
 * a path, and that a tap at the centre it gives reaches that item. The tests run a frame between
 * adding the items and the first search. Afterwards nodes are disabled, hidden or given a listener
 * one step at a time, so later expectations rest on the state that earlier steps left behind.
 */
#include "app/PressableNodes.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/events/EventDispatcher.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

class PressableNodesTest : public testsupport::HeadlessAppTest {};

TEST_F(PressableNodesTest, TheFrontMostVisiblePressableNodeOfTheNameIsFoundAndItsCentrePressed) {
    int backPresses = 0, frontPresses = 0;
    auto makeItem = [](int& presses, Vec2 at) {
        // Each item keeps a reference to its caller's counter, so a press that lands on the wrong
        // one of the two shows up.
        auto item = MenuItem::create([&presses](MenuItem*) { ++presses; });
        item->setContentSize(Size(100, 60));
        item->setPosition(at);
        item->setName("btn_ok");
        return item;
    };
    auto back = makeItem(backPresses, Vec2(300, 400));
    auto front = makeItem(frontPresses, Vec2(700, 900));
    auto backMenu = Menu::create(back);
    // With the menus at the origin an item's position is also its place in the scene, so the
    // centre expected below is simply 700, 900.
    backMenu->setPosition(Vec2());
    auto frontMenu = Menu::create(front);
    frontMenu->setPosition(Vec2());
    scene().addChild(backMenu, 1);
    scene().addChild(frontMenu, 2);
    advanceFrames(1);

    ASSERT_EQ(PressableNodes::find(&scene(), "btn_ok"), front.get());
    const Vec2 centre = PressableNodes::centreOf(*front);
    EXPECT_NEAR(centre.x, 700, 0.01);
    EXPECT_NEAR(centre.y, 900, 0.01);
    tap(centre);
    EXPECT_EQ(frontPresses, 1);
    EXPECT_EQ(backPresses, 0);

    // Hidden, disabled, or in a disabled menu: the one behind is next, then none.
    struct Case {
        const char* what;
        std::function<void()> change;
        Node* expected;
    };
    // The changes add up, so their order matters: the third case enables the front menu again
    // before hiding it, so only the hiding can explain why the back item is found.
    const Case cases[] = {
        {"front item disabled", [&] { front->setEnabled(false); }, back.get()},
        {"front enabled, its menu disabled",
         [&] {
             front->setEnabled(true);
             frontMenu->setEnabled(false);
         },
         back.get()},
        {"front menu hidden",
         [&] {
             frontMenu->setEnabled(true);
             frontMenu->setVisible(false);
         },
         back.get()},
        {"back item hidden too", [&] { back->setVisible(false); }, nullptr},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(PressableNodes::find(&scene(), "btn_ok"), c.expected) << c.what;
    }
    EXPECT_EQ(PressableNodes::find(&scene(), ""), nullptr);
    EXPECT_EQ(PressableNodes::find(nullptr, "btn_ok"), nullptr);

    // A named node that nothing listens on is not pressable; with a listener of its own it is.
    auto plain = Node::create();
    plain->setName("panel");
    scene().addChild(plain);
    EXPECT_EQ(PressableNodes::find(&scene(), "panel"), nullptr);
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](const Touch&) { return true; };
    director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, plain.get());
    EXPECT_EQ(PressableNodes::find(&scene(), "panel"), plain.get());
}

TEST_F(PressableNodesTest, APathPicksTheButtonOfOneRowWhenEveryRowHasOne) {
    std::vector<RefPtr<MenuItem>> buttons;
    // The rows share a z order, so the last one added, row_2, lies in front. They stand at 0, 200
    // and 400 with buttons 60 high, so none overlap.
    for (int i = 0; i < 3; ++i) {
        auto row = Node::create();
        row->setName("row_" + std::to_string(i));
        row->setPosition(Vec2(0, 200.0f * i));
        auto button = MenuItem::create([](MenuItem*) {});
        button->setContentSize(Size(100, 60));
        button->setName("btn_go");
        auto menu = Menu::create(button);
        menu->setPosition(Vec2());
        row->addChild(menu);
        scene().addChild(row);
        buttons.push_back(button);
    }
    advanceFrames(1);
    EXPECT_EQ(PressableNodes::find(&scene(), "btn_go"), buttons[2].get()) << "the front-most";
    EXPECT_EQ(PressableNodes::find(&scene(), "row_0/btn_go"), buttons[0].get());
    EXPECT_EQ(PressableNodes::find(&scene(), "row_1/btn_go"), buttons[1].get());
    // Enabled buttons of the same name remain in row_0 and row_2; the path must not fall back to
    // them.
    buttons[1]->setEnabled(false);
    EXPECT_EQ(PressableNodes::find(&scene(), "row_1/btn_go"), nullptr) << "never another row's";
    EXPECT_EQ(PressableNodes::find(&scene(), "row_9/btn_go"), nullptr);
    // The row exists, but the path ends in an empty name, which matches nothing.
    EXPECT_EQ(PressableNodes::find(&scene(), "row_0/"), nullptr);
}
