#pragma once
// SplashScene: the maker's logo on white for three seconds, then the loading screen (no
// transition).
//
// CONTRACT: createScene(); node name "SplashScene" on its layer.
//
// The logo ("ashgrove_logo.png", node name "ashgrove_logo") stands in the middle of the visible
// area. A missing logo leaves the white page; the loading screen still follows.

#include "engine/scene/Scene.h"

class SplashScene {
public:
    static constexpr float kSeconds = 3.0f;
    static constexpr const char* kLogo = "ashgrove_logo.png";
    static engine::RefPtr<engine::Scene> createScene();
};
