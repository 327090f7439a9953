// STUB: replaced by the real splash.
#include "screens/progression/SplashScene.h"

engine::RefPtr<engine::Scene> SplashScene::createScene() { return engine::Scene::create(); }
