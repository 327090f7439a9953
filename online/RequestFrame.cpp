#include "online/RequestFrame.h"

#include <rapidjson/document.h>

#include "data/Cryptor.h"
#include "data/GameUtils.h"
#include "data/JSONLoad.h"
#include "engine/base/Base64.h"

namespace RequestFrame {

std::string encode(std::string_view jsonText, std::string_view key) {
    const std::string inner = engine::base64::encode(jsonText);
    return engine::base64::encode(Cryptor::encryptAES128(key, inner, true));
}

std::string body(std::string_view jsonText, std::string_view key) {
    return "data=" + GameUtils::urlencode(encode(jsonText, key));
}

std::optional<engine::Value> received(const engine::HttpResponse& response) {
    if (!response.succeeded || response.statusCode != 200 || response.body.empty()) {
        return std::nullopt;
    }
    rapidjson::Document doc;
    if (!JSONLoad::parse(response.body, doc)) return std::nullopt;
    return JSONLoad::toValue(doc);
}

int32_t number(const engine::Value& value) {
    if (value.isNumber()) return value.asInt();
    if (value.isString()) return GameUtils::leadingInt(value.asString()).value_or(0);
    return 0;
}

}  // namespace RequestFrame
