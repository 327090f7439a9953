/*
 * Unpacks the request frame layer by layer and gives up at the first layer that does not fit.
 * frameText peels the body down to its JSON text, parseObject accepts that text only if it is an
 * object, and frameObject chains the two. parseObject also reads plain JSON that never had a
 * frame.
 */
#include "service/RequestBody.h"

#include <rapidjson/document.h>

#include "data/Cryptor.h"
#include "data/GameUtils.h"
#include "data/JSONLoad.h"
#include "engine/base/Base64.h"

namespace service {

namespace {

std::string toHex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

}  // namespace

std::optional<std::string> frameText(std::string_view body, std::string_view key) {
    constexpr std::string_view prefix = "data=";
    if (body.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view value = body.substr(prefix.size());
    // One field only: a second one is not something the game sends.
    if (value.find('&') != std::string_view::npos) return std::nullopt;
    const std::string outer = GameUtils::urldecode(value);
    const auto cipher = engine::base64::decode(outer);
    // AES works on 16-byte blocks, so an empty or uneven length cannot be a cipher text and is
    // turned away before decrypting.
    if (!cipher || cipher->empty() || cipher->size() % 16 != 0) return std::nullopt;
    // decryptAES128 is handed the cipher text as hex digits, hence the conversion.
    const std::string inner = Cryptor::decryptAES128(key, toHex(*cipher));
    auto json = engine::base64::decode(inner);
    if (!json || json->empty()) return std::nullopt;
    return std::string(json->begin(), json->end());
}

std::optional<engine::Value> parseObject(std::string_view json) {
    rapidjson::Document doc;
    if (!JSONLoad::parse(json, doc) || !doc.IsObject()) return std::nullopt;
    return JSONLoad::toValue(doc);
}

std::optional<engine::Value> frameObject(std::string_view body, std::string_view key) {
    const auto text = frameText(body, key);
    if (!text) return std::nullopt;
    return parseObject(*text);
}

}  // namespace service
