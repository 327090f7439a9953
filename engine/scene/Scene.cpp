/*
 * Sizes a new scene to the Director's visible area, or to a default Size without a current
 * Director.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace engine {

RefPtr<Scene> Scene::create() {
    return makeRef<Scene>();
}

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    Director* d = Director::current();
    setContentSize(d ? d->getVisibleSize() : Size());
}

}  // namespace engine
