/*
 * Runs the splash scene under a hand-stepped clock and checks the white page, its centred logo and
 * the change to the loading screen after three seconds. The fixture registers a logo frame of
 * known size and puts a recording platform behind NativeBridge, so the test can count what the
 * next screen asks for.
 */
#include "screens/progression/SplashScene.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/net/HttpClient.h"
#include "engine/scene/LayerColor.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "tests/screens/RecordingPlatform.h"
#include "tests/widgets/WidgetFixture.h"

using namespace engine;

class SplashSceneTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        registerFrame(SplashScene::kLogo, 560, 470);
        // Dropping any bridge left by an earlier test makes getInstance build a new one for this
        // platform.
        NativeBridge::destroyInstance();
        platform_ = std::make_shared<RecordingPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);
    }
    void TearDown() override {
        UserManager::clearManager();
        HttpClient::destroyInstance();
        NativeBridge::destroyInstance();
        platform_.reset();
        WidgetFixture::TearDown();
    }
    std::shared_ptr<RecordingPlatform> platform_;
};

TEST_F(SplashSceneTest, TheLogoOnWhiteForThreeSecondsThenTheLoadingScreen) {
    director().runWithScene(SplashScene::createScene());
    advanceFrames(1);
    auto* page = dynamic_cast<LayerColor*>(findByName("SplashScene"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(page->getOpacity(), 255);
    EXPECT_EQ(page->getContentSize(), director().getVisibleSize());
    Node* logo = findByName("ashgrove_logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getPosition(), Vec2(540, 960));
    EXPECT_EQ(logo->getContentSize(), Size(560, 470));

    advance(2.9);
    EXPECT_NE(findByName("SplashScene"), nullptr);
    EXPECT_EQ(findByName("LoadingScreen"), nullptr);
    // 2.9 + 0.15 = 3.05 seconds, so the two checks stand on either side of the three-second mark.
    advance(0.15);
    EXPECT_EQ(findByName("SplashScene"), nullptr);
    EXPECT_NE(findByName("LoadingScreen"), nullptr);
    // The loading screen has started: it asked for the version.
    EXPECT_EQ(platform_->count("VersionSelector"), 1u);
}
