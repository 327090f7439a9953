#pragma once
// SplashScene: the maker's logo on white for three seconds, then the loading screen (no
// transition).
//
// CONTRACT: createScene(); node name "SplashScene" on its layer.

#include "engine/scene/Scene.h"

class SplashScene {
public:
    static constexpr float kSeconds = 3.0f;
    static engine::RefPtr<engine::Scene> createScene();
};
