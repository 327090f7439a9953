#pragma once
// LoadingScreen: from the splash to the home menu: the app version, the update notice, the ad
// list, the model package, the model store, the player record and the session check, each
// with its time-out and fallback, then the home menu (SceneRoute::HomeMenu).
//
// CONTRACT: createScene(); node name "LoadingScreen". The program registers the routes and
// starts the services (bridge, HTTP client, platform side) before it runs.

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

class LoadingScreen : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> createScene();
    static engine::RefPtr<LoadingScreen> create();
    LoadingScreen();
};
