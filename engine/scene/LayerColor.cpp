/*
 * Fills a layer's content rectangle with one colour, splitting the RGBA colour given at creation
 * into the node's colour and opacity.
 */
#include "engine/scene/LayerColor.h"

#include "engine/render/Renderer.h"

namespace engine {

RefPtr<LayerColor> LayerColor::create(Color4B color) {
    auto l = makeRef<LayerColor>();
    l->setColor(color.rgb());
    l->setOpacity(color.a);
    return l;
}

RefPtr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    auto l = create(color);
    l->setContentSize(Size(width, height));
    return l;
}

LayerColor::LayerColor() = default;

void LayerColor::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (getDisplayedOpacity() == 0) return;
    // The displayed values already include what cascading parents contribute, so their fades reach
    // the fill.
    renderer.drawSolidRect(toWorld, getContentSize(),
                           Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace engine
