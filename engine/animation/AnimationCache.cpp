/*
 * Keeps one shared map from name to counted reference, built by the first getInstance() call and
 * started empty again if asked for after destroyInstance().
 */
#include "engine/animation/AnimationCache.h"

#include <memory>

namespace engine {

namespace {
std::unique_ptr<AnimationCache>& instance() {
    static std::unique_ptr<AnimationCache> cache;
    return cache;
}
}  // namespace

AnimationCache* AnimationCache::getInstance() {
    if (!instance()) instance().reset(new AnimationCache());
    return instance().get();
}

void AnimationCache::destroyInstance() {
    instance().reset();
}

void AnimationCache::addAnimation(RefPtr<Animation> animation, const std::string& name) {
    if (animation) animations_[name] = std::move(animation);
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    // The pointer is borrowed: replacing or removing the name may free the animation, so a caller
    // keeping it needs its own RefPtr.
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) {
    animations_.erase(name);
}

}  // namespace engine
