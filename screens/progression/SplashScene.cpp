/*
 * Shows a logo centred on a white layer and hands over to the loading screen once kSeconds have
 * passed. The timer belongs to the layer, and the loading scene is built only when it fires.
 */
#include "screens/progression/SplashScene.h"

#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "screens/progression/LoadingScreen.h"
#include "widgets/Pictures.h"

using namespace engine;

engine::RefPtr<engine::Scene> SplashScene::createScene() {
    Director* d = Director::getInstance();
    const Size visible = d->getVisibleSize();
    auto layer = LayerColor::create(Color4B(255, 255, 255, 255));
    layer->setName("SplashScene");
    // Without the logo picture the layer stays plain white and the timer still runs.
    if (auto logo = pictures::sprite(kLogo)) {
        logo->setPosition(d->getVisibleOrigin() + Vec2(visible.width / 2, visible.height / 2));
        layer->addChild(logo, 0, "ashgrove_logo");
    }
    layer->scheduleOnce(
        [](float) { Director::getInstance()->replaceScene(LoadingScreen::createScene()); },
        kSeconds, "kSplashDone");
    auto scene = Scene::create();
    scene->addChild(layer);
    return scene;
}
