#pragma once
// JSONLoad: turns parsed JSON (model files, web-service answers, the local save) into the
// engine's values.
//
// Objects become dictionaries and arrays arrays, leaving out null members and elements; strings
// stay strings; true and false become booleans. A number written without fraction or exponent
// that fits 32 bits becomes an integer, any other number a float (single precision, held within
// the float range). A member named twice counts with its last value, everywhere here.
//
// Any text may come from outside: parse() never recurses and refuses nesting deeper than
// kMaxDepth, and nothing here reads a value as a type it does not have.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "engine/base/Value.h"

namespace JSONLoad {

// Far deeper than any model file or answer; deeper documents are refused as damaged.
inline constexpr size_t kMaxDepth = 256;

// Parses `text` into `document`. False on any error (syntax, a zero byte, nesting deeper than
// kMaxDepth); `document` is then null.
bool parse(std::string_view text, rapidjson::Document& document);

// The dictionary of an object value; null for any other value.
engine::Value toDictionary(const rapidjson::Value& value);
// The array of an array value; null for any other value.
engine::Value toArray(const rapidjson::Value& value);
// Any JSON value by the rules above; null for null (and for anything nested deeper than
// kMaxDepth, which parse() never lets through).
engine::Value toValue(const rapidjson::Value& value);

// Members of an object value `value`; every one of them treats a `value` that is not an object
// as having no members.

// toDictionary of the member; null when it is missing or not an object.
engine::Value loadDictionary(const rapidjson::Value& value, std::string_view name);
// toArray of the member; null when it is missing or not an array.
engine::Value loadArray(const rapidjson::Value& value, std::string_view name);
// The member's text when it is a string, else "".
std::string loadString(const rapidjson::Value& value, std::string_view name);
// An integer member as it is; a string member's leading decimal number (0 when none); else 0.
int32_t loadInt(const rapidjson::Value& value, std::string_view name);
// True only when the member is the literal true.
bool loadBool(const rapidjson::Value& value, std::string_view name);
// A number member as a float, else 0.
float loadFloat(const rapidjson::Value& value, std::string_view name);

}  // namespace JSONLoad
