#pragma once
// AnimationCache: animations kept by name, so a screen can set one up once and any later
// sprite can play it.

#include <string>
#include <unordered_map>

#include "engine/animation/Animation.h"

namespace engine {

class AnimationCache {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    // Replaces an animation of the same name; a null animation is ignored.
    void addAnimation(RefPtr<Animation> animation, const std::string& name);
    // Null when there is none of that name.
    Animation* getAnimation(const std::string& name) const;
    // Sprites still playing it keep it until they finish.
    void removeAnimation(const std::string& name);
    void removeAllAnimations() { animations_.clear(); }

private:
    AnimationCache() = default;

    std::unordered_map<std::string, RefPtr<Animation>> animations_;
};

}  // namespace engine
