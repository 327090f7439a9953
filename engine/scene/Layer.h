#pragma once
// Layer: a full-screen container node; screens and dialogs are layers.

#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    static RefPtr<Layer> create();
    Layer();
};

}  // namespace engine
