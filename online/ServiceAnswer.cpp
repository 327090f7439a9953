/*
 * Turns an HTTP response into an engine value and reads fields out of it: received() decides
 * whether there is an answer at all, while the other functions interpret values taken from one.
 */
#include "online/ServiceAnswer.h"

#include <utility>

#include <rapidjson/document.h>

#include "data/GameUtils.h"
#include "data/JSONLoad.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace ServiceAnswer {

std::optional<Value> received(const engine::HttpResponse& response) {
    if (!response.succeeded || response.statusCode != 200 || response.body.empty()) {
        return std::nullopt;
    }
    rapidjson::Document doc;
    // A filled optional says only that the body parsed; the type of the value is still for the
    // caller to check.
    if (!JSONLoad::parse(response.body, doc)) return std::nullopt;
    return JSONLoad::toValue(doc);
}

int32_t number(const Value& value) {
    if (value.isNumber()) return value.asInt();
    // Only the leading integer counts; text without one gives 0.
    if (value.isString()) return GameUtils::leadingInt(value.asString()).value_or(0);
    return 0;
}

bool isTrue(const Value& value) {
    return value.isBool() && value.asBool();
}

Value rankingRows(const Value& entries, const char* scoreKey, const char* nameKey,
                  const char* imageKey) {
    ValueArray rows;
    for (const Value& entry : entries.asArray()) {
        if (!entry.isDictionary()) continue;
        // Going through number() makes "1200" and 1200 give the same row.
        rows.push_back(Value(ValueDict{{"score", Value(number(entry[scoreKey]))},
                                       {"name", Value(entry[nameKey].asString())},
                                       {"image", Value(entry[imageKey].asString())}}));
    }
    return Value(std::move(rows));
}

}  // namespace ServiceAnswer
