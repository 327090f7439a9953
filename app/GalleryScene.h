#pragma once
// GalleryScene: what the program shows until the game's screens exist: one of each kind of
// thing the engine draws (pictures, a nine-slice panel, labels with outline and glow, a button,
// a table of rows and a particle system), so a glance at a screenshot shows the engine works.

#include "engine/scene/Scene.h"

class GalleryScene {
public:
    static engine::RefPtr<engine::Scene> create();
};
