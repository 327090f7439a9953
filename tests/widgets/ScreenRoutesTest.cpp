// Routes to higher screens: a registration lasts as long as its handle, a newer one hides an
// older one until it is dropped, and an unregistered route answers null.

#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "widgets/ScreenRoutes.h"

using namespace engine;

namespace {

// Puts the factory's label and the focus it was given into the scene's name, so comparing one
// string shows both which registration answered and what it was passed.
RefPtr<Scene> sceneNamed(const std::string& name, int focus) {
    auto scene = Scene::create();
    scene->setName(name + " " + std::to_string(focus));
    return scene;
}

TEST(ScreenRoutesTest, ARouteLivesAsLongAsItsHandleAndTheNewestWins) {
    // Registrations are reached through static calls and shared by the whole process, so this test
    // needs the route to be free when it starts.
    EXPECT_FALSE(ScreenRoutes::hasScene(SceneRoute::CampaignMap));
    EXPECT_EQ(ScreenRoutes::makeScene(SceneRoute::CampaignMap, 3), nullptr);
    {
        auto older = ScreenRoutes::addScene(SceneRoute::CampaignMap,
                                            [](int focus) { return sceneNamed("older", focus); });
        {
            auto newer = ScreenRoutes::addScene(
                SceneRoute::CampaignMap, [](int focus) { return sceneNamed("newer", focus); });
            EXPECT_EQ(ScreenRoutes::makeScene(SceneRoute::CampaignMap, 3)->getName(), "newer 3");
        }
        // The newer handle ended with its block, which uncovers the older registration. The focus
        // of -1 has to arrive unchanged.
        EXPECT_EQ(ScreenRoutes::makeScene(SceneRoute::CampaignMap, -1)->getName(), "older -1");
        // Another route is its own.
        EXPECT_EQ(ScreenRoutes::makeScene(SceneRoute::HomeMenu), nullptr);

        // A moved handle keeps the route; the moved-from one holds nothing.
        auto moved = std::move(older);
        EXPECT_FALSE(older);
        EXPECT_TRUE(ScreenRoutes::hasScene(SceneRoute::CampaignMap));
    }
    EXPECT_FALSE(ScreenRoutes::hasScene(SceneRoute::CampaignMap));
}

TEST(ScreenRoutesTest, DialogsOpenOnTheirParentWithTheirArguments) {
    auto parent = Layer::create();
    EXPECT_EQ(ScreenRoutes::openDialog(DialogRoute::Shop, parent.get(), 99), nullptr);
    // The handle has to be kept in a variable: dropping it at once would remove the route before
    // openDialog() is called.
    auto shop = ScreenRoutes::addDialog(DialogRoute::Shop,
                                        [](Node* on, int z, const ValueDict& arguments) -> Node* {
                                            auto dialog = Layer::create();
                                            dialog->setTag(arguments.at("tab").asInt());
                                            on->addChild(dialog, z);
                                            // The local reference ends here, so the dialog
                                            // survives only because its parent already holds it.
                                            return dialog.get();
                                        });
    Node* opened =
        ScreenRoutes::openDialog(DialogRoute::Shop, parent.get(), 99, {{"tab", Value(3)}});
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->getParent(), parent.get());
    EXPECT_EQ(opened->getLocalZOrder(), 99);
    EXPECT_EQ(opened->getTag(), 3);
    // The registered factory uses its parent without a check, so a null parent has to be turned
    // away before the factory is called.
    EXPECT_EQ(ScreenRoutes::openDialog(DialogRoute::Shop, nullptr, 99), nullptr);
}

}  // namespace
