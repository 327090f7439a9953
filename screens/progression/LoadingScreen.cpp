// STUB: replaced by the real loading screen.
#include "screens/progression/LoadingScreen.h"

LoadingScreen::LoadingScreen() = default;
engine::RefPtr<LoadingScreen> LoadingScreen::create() { return engine::makeRef<LoadingScreen>(); }
engine::RefPtr<engine::Scene> LoadingScreen::createScene() { return engine::Scene::create(); }
