/*
 * Builds nodes placed by their lower-left corner, turned about their centre, and sized to the
 * director's visible area.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"

namespace engine {

RefPtr<Layer> Layer::create() {
    return makeRef<Layer>();
}

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    Director* d = Director::current();
    setContentSize(d ? d->getVisibleSize() : Size());
}

}  // namespace engine
