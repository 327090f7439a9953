#include "app/ScreenStack.h"

#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {
RefPtr<Layer> named(const std::string& name) {
    auto layer = Layer::create();
    layer->setName(name);
    return layer;
}
}  // namespace

class ScreenStackTest : public testsupport::HeadlessAppTest {};

TEST_F(ScreenStackTest, NamedLayersBelow99AreScreensAndFromThereUpModalLayersBottomFirst) {
    EXPECT_EQ(ScreenStack::of(nullptr).screen(), nullptr);
    EXPECT_EQ(ScreenStack::of(&scene()).screenName(), "");

    auto game = named("GameLayer");
    scene().addChild(game, 0);
    // Not screens: no name, not a layer, hidden, or a named piece of a screen below 99.
    scene().addChild(Layer::create(), 5);
    auto notLayer = Node::create();
    notLayer->setName("Sparkles");
    scene().addChild(notLayer, 5);
    auto hidden = named("HiddenLayer");
    hidden->setVisible(false);
    scene().addChild(hidden, 100);
    game->addChild(named("TutorialLayer"), 10);

    // Dialogs over the scene, over the screen, and one opened by another dialog.
    auto shop = named("ShopLayer");
    scene().addChild(shop, 100);
    shop->addChild(named("ConfirmLayer"), 100);
    game->addChild(named("PauseLayer"), 99);
    scene().addChild(named("ToastLayer"), 120);

    ScreenStack stack = ScreenStack::of(&scene());
    EXPECT_EQ(stack.screen(), game.get());
    EXPECT_EQ(stack.screenName(), "GameLayer");
    EXPECT_EQ(stack.modalLayerNames(),
              (std::vector<std::string>{"PauseLayer", "ShopLayer", "ConfirmLayer", "ToastLayer"}));

    // The front-most screen is the one reported.
    scene().addChild(named("HomeLayer"), 1);
    EXPECT_EQ(ScreenStack::of(&scene()).screenName(), "HomeLayer");
}
