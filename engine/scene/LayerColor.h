#pragma once
// LayerColor: a layer filled with one colour (backdrops, dimmers behind dialogs, fades).

#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // As large as the visible area.
    static RefPtr<LayerColor> create(Color4B color);
    static RefPtr<LayerColor> create(Color4B color, float width, float height);
    LayerColor();

    void draw(Renderer& renderer, const AffineTransform& toWorld) override;
};

}  // namespace engine
