/*
 * Turns JSON descriptions into animations in two stages. loadObject() parses a description and
 * files its texts and animation dictionaries in maps, building nothing; animationByName() loads on
 * demand, builds the animation at its first request and keeps it. startFrameForAnim() also loads
 * on demand, while the two const lookups answer only from what is already loaded and give ""
 * before that. One shared manager holds the maps until clearManager() drops them.
 */
#include "board/ObjectManager.h"

#include <rapidjson/document.h>

#include <memory>

#include "board/JSONAnimationParser.h"
#include "engine/storage/FileUtils.h"

using namespace engine;

namespace {
std::unique_ptr<ObjectManager>& instance() {
    static std::unique_ptr<ObjectManager> manager;
    return manager;
}
}  // namespace

ObjectManager* ObjectManager::sharedManager() {
    // The constructor is private, so std::make_unique could not reach it.
    if (!instance()) instance().reset(new ObjectManager());
    return instance().get();
}

// Drops the cached animations too, so a plain pointer from animationByName() must not be used
// after this unless its holder retained it. The next sharedManager() starts with empty maps.
void ObjectManager::clearManager() {
    instance().reset();
}

bool ObjectManager::loadObject(const std::string& object) {
    // The start frame entry doubles as the mark that an object is loaded.
    if (startFrames_.count(object)) return true;
    auto* fu = FileUtils::getInstance();
    const std::string path = fu->fullPathForFilename(object + ".json");
    if (path.empty()) return false;
    auto text = fu->getStringFromFile(path);
    if (!text) return false;
    rapidjson::Document doc;
    // The iterative parser keeps its state on the heap, so deep nesting in a file cannot exhaust
    // the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text->data(), text->size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    auto plist = doc.FindMember("plist");
    if (plist != doc.MemberEnd() && plist->value.IsString())
        atlases_[object] = plist->value.GetString();
    auto start = doc.FindMember("startFrame");
    if (start != doc.MemberEnd() && start->value.IsString())
        startFrames_[object] = start->value.GetString();
    auto animate = doc.FindMember("animate");
    if (animate != doc.MemberEnd() && animate->value.IsArray()) {
        for (auto& a : animate->value.GetArray()) {
            if (!a.IsObject()) continue;
            auto name = a.FindMember("name");
            if (name == a.MemberEnd() || !name->value.IsString()) continue;
            // Animation "idle" of object "cat" is filed as "cat_idle", the key both animation
            // lookups rebuild. A name repeated in the file replaces the earlier entry.
            descriptions_[object + "_" + name->value.GetString()] =
                JSONAnimationParser::dictionaryFromJSONValue(a);
        }
    }
    return true;
}

void ObjectManager::preloadObject(const std::vector<std::string>& objects) {
    for (auto& o : objects) loadObject(o);
}

Animation* ObjectManager::animationByName(const std::string& anim, const std::string& object) {
    if (!loadObject(object)) return nullptr;
    const std::string key = object + "_" + anim;
    auto cached = animations_.find(key);
    if (cached != animations_.end()) return cached->second.get();
    auto desc = descriptions_.find(key);
    if (desc == descriptions_.end()) return nullptr;
    auto animation = JSONAnimationParser::animationFromDictionary(desc->second);
    ++built_;
    // The map's reference keeps the animation alive for the plain pointer returned below.
    animations_[key] = animation;
    return animation.get();
}

std::string ObjectManager::startSpriteFrameNameForObject(const std::string& object) const {
    auto it = startFrames_.find(object);
    return it == startFrames_.end() ? std::string() : it->second;
}

std::string ObjectManager::startFrameForAnim(const std::string& anim, const std::string& object) {
    loadObject(object);
    auto it = descriptions_.find(object + "_" + anim);
    if (it == descriptions_.end()) return {};
    return it->second["frames"].at(0).asString();
}

std::string ObjectManager::plistFileForObject(const std::string& object) const {
    auto it = atlases_.find(object);
    return it == atlases_.end() ? std::string() : it->second;
}
