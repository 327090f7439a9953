/*
 * Reads typed members out of a dictionary value and writes points back. Each reader looks the key
 * up, tests the kind of what it finds and only then converts it, so a wrong kind ends in a default
 * instead of a conversion.
 */
#include "data/ModelFields.h"

#include <climits>
#include <cmath>

#include "data/GameUtils.h"

namespace ModelFields {

int32_t intField(const engine::Value& dict, std::string_view key, int32_t fallback) {
    const engine::Value& v = dict[key];
    return v.isInt() ? v.asInt() : fallback;
}

std::string stringField(const engine::Value& dict, std::string_view key,
                        std::string_view fallback) {
    const engine::Value& v = dict[key];
    return v.isString() ? v.asString() : std::string(fallback);
}

float numberField(const engine::Value& dict, std::string_view key, float fallback) {
    const engine::Value& v = dict[key];
    return v.isNumber() ? v.asFloat() : fallback;
}

int32_t decimalField(const engine::Value& dict, std::string_view key, int32_t fallback) {
    const engine::Value& v = dict[key];
    if (v.isInt()) return v.asInt();
    // A string without a leading number gives 0, not the fallback: with fallback 5, "abc" reads as
    // 0 while a missing key reads as 5.
    if (v.isString()) return GameUtils::leadingInt(v.asString()).value_or(0);
    return fallback;
}

std::string textField(const engine::Value& dict, std::string_view key) {
    const engine::Value& v = dict[key];
    if (v.isString()) return v.asString();
    if (v.isInt()) return std::to_string(v.asInt());
    return {};
}

engine::Vec2 pointField(const engine::Value& dict, std::string_view key) {
    const engine::Value& v = dict[key];
    // One bad coordinate discards the pair; elements after the second are ignored.
    if (!v.isArray() || v.size() < 2 || !v.at(0).isNumber() || !v.at(1).isNumber()) return {};
    return {v.at(0).asFloat(), v.at(1).asFloat()};
}

namespace {

// Rounded to the nearest whole point (99.9999 is 100, not 99) and held within 32 bits.
int32_t wholePoints(float v) {
    // NaN fails both comparisons below and would reach lround, whose result is then unspecified.
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0f) return INT32_MIN;
    // As a float this limit is 2147483648; the next float below it, 2147483520, fits in 32 bits.
    if (v >= 2147483647.0f) return INT32_MAX;
    return static_cast<int32_t>(std::lround(v));
}

}  // namespace

engine::Value pointValue(const engine::Vec2& point) {
    return engine::Value(engine::ValueArray{engine::Value(wholePoints(point.x)),
                                            engine::Value(wholePoints(point.y))});
}

}  // namespace ModelFields
