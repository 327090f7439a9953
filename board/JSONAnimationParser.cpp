/*
 * Turns one animation entry of an object's description into an engine animation in two steps. The
 * first copies the parsed JSON into a plain Value; the second looks up that Value's frame names in
 * the sprite frame cache, so the frames must be cached by then.
 */
#include "board/JSONAnimationParser.h"

#include "engine/sprite/SpriteFrameCache.h"

using namespace engine;

Value JSONAnimationParser::dictionaryFromJSONValue(const rapidjson::Value& json) {
    ValueDict out;
    float delay = 0;
    ValueArray frames;
    if (json.IsObject()) {
        auto d = json.FindMember("delay");
        if (d != json.MemberEnd() && d->value.IsNumber())
            delay = static_cast<float>(d->value.GetDouble());
        auto f = json.FindMember("frames");
        if (f != json.MemberEnd() && f->value.IsArray()) {
            for (auto& name : f->value.GetArray()) {
                if (name.IsString())
                    frames.push_back(Value(std::string(name.GetString(), name.GetStringLength())));
            }
        }
    }
    // Both keys are written even when the JSON is no object, so the second step finds a delay of 0
    // and an empty list.
    out["delay"] = Value(delay);
    out["frames"] = Value(std::move(frames));
    return Value(std::move(out));
}

RefPtr<Animation> JSONAnimationParser::animationFromDictionary(const Value& dict) {
    std::vector<RefPtr<SpriteFrame>> frames;
    auto* cache = SpriteFrameCache::getInstance();
    for (const Value& name : dict["frames"].asArray()) {
        // A skipped name shortens the animation: three names at 0.1 seconds with one unknown play
        // for 0.2 seconds.
        if (SpriteFrame* f = cache->getSpriteFrameByName(name.asString())) frames.emplace_back(f);
    }
    auto animation = Animation::createWithSpriteFrames(frames, 0, 1);
    animation->setDelayPerUnit(dict["delay"].asFloat());
    return animation;
}
