#pragma once
// RecordFields: reading the fields of the player record's dictionaries, which come from our own
// save, the new-player template or the web service, so any of them may hold the wrong kind.
//
// A missing member, or one that holds a container, gives the default; numbers, booleans and
// numeric text convert as engine::Value converts them (within the 32-bit range).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/Value.h"

namespace RecordFields {

inline bool isScalar(const engine::Value& v) {
    return v.isNumber() || v.isBool() || v.isString();
}

inline int32_t intOr(const engine::Value& dict, std::string_view key, int32_t fallback) {
    const engine::Value& v = dict[key];
    return isScalar(v) ? v.asInt() : fallback;
}

inline std::string stringOr(const engine::Value& dict, std::string_view key,
                            const std::string& fallback = {}) {
    const engine::Value& v = dict[key];
    return isScalar(v) ? v.asString() : fallback;
}

// The entries of a keyed container. The web service may send an empty object as [], and the key
// an entry stood under is never used, so an array or an object serves alike.
template <class Fn>
void forEachEntry(const engine::Value& container, Fn&& fn) {
    if (container.isArray()) {
        for (const auto& entry : container.asArray()) fn(entry);
    } else if (container.isDictionary()) {
        for (const auto& [key, entry] : container.asDictionary()) fn(entry);
    }
}

}  // namespace RecordFields
