#pragma once
// Scene: the root of what is on screen; the Director runs one at a time.

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    // A scene as large as the visible area.
    static RefPtr<Scene> create();
    Scene();
};

}  // namespace engine
