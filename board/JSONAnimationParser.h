#pragma once
// JSONAnimationParser: turns one animation of an object's description file into a dictionary
// ("delay", "frames") and that dictionary into an engine animation.

#include <rapidjson/document.h>

#include "engine/animation/Animation.h"
#include "engine/base/Value.h"

class JSONAnimationParser {
public:
    // "delay" as a float (0 when missing or not a number), "frames" as texts in order.
    static engine::Value dictionaryFromJSONValue(const rapidjson::Value& json);
    // The frames found in the sprite frame cache, in order (others skipped), one delay unit
    // each, one loop, "delay" seconds per unit. Never null.
    static engine::RefPtr<engine::Animation> animationFromDictionary(const engine::Value& dict);
};
