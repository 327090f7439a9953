#pragma once
// ObjectManager: the animated objects of the game, loaded once from their description files
// ("<object>.json": start frame, atlas name and named animations) and their animations built
// on first use and cached.

#include <map>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/base/Value.h"

class ObjectManager {
public:
    static ObjectManager* sharedManager();
    static void clearManager();

    // False when the file is missing or not JSON (nothing stored; a later call tries again).
    bool loadObject(const std::string& object);
    void preloadObject(const std::vector<std::string>& objects);
    // Null when the object or the animation does not exist.
    engine::Animation* animationByName(const std::string& anim, const std::string& object);
    // Null texts come back as "".
    std::string startSpriteFrameNameForObject(const std::string& object) const;
    std::string startFrameForAnim(const std::string& anim, const std::string& object);
    std::string plistFileForObject(const std::string& object) const;
    // How many animations were built (for the cache test).
    int builtAnimationCount() const { return built_; }

private:
    ObjectManager() = default;

    std::map<std::string, engine::RefPtr<engine::Animation>> animations_;
    std::map<std::string, std::string> startFrames_;
    std::map<std::string, std::string> atlases_;
    std::map<std::string, engine::Value> descriptions_;
    int built_ = 0;
};
