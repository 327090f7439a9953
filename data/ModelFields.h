#pragma once
// ModelFields: how the content models read members of a converted JSON object.
//
// Model files are read strictly: a number field is taken only from an integer, a text only from
// a string, and anything else leaves the field's default, so a damaged entry can never give a
// level, price or id that nobody wrote. The web-service models (ads, battle players) get their
// numbers as decimal text, so they have a lenient reader of their own.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/Value.h"
#include "engine/math/Vec2.h"

namespace ModelFields {

// The member when it is an integer, else `fallback`.
int32_t intField(const engine::Value& dict, std::string_view key, int32_t fallback = 0);
// The member when it is a string, else `fallback`.
std::string stringField(const engine::Value& dict, std::string_view key,
                        std::string_view fallback = {});
// The member when it is a number of any kind (integer, float, double), else `fallback`.
float numberField(const engine::Value& dict, std::string_view key, float fallback = 0.0f);
// An answer's number: an integer as it is, a string's leading decimal number (0 when none),
// else `fallback`.
int32_t decimalField(const engine::Value& dict, std::string_view key, int32_t fallback = 0);
// An answer's text: a string as it is, an integer as its decimal text, else "".
std::string textField(const engine::Value& dict, std::string_view key);
// An [x, y] pair of numbers; (0, 0) when the member is not an array of at least two numbers.
engine::Vec2 pointField(const engine::Value& dict, std::string_view key);

// The [x, y] array of whole layout points that pointField reads back.
engine::Value pointValue(const engine::Vec2& point);

}  // namespace ModelFields
