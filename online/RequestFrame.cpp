/*
 * Wraps a JSON text for a form post: encode() builds the layers, body() fits them into a field.
 */
#include "online/RequestFrame.h"

#include "data/Cryptor.h"
#include "data/GameUtils.h"
#include "engine/base/Base64.h"

namespace RequestFrame {

std::string encode(std::string_view jsonText, std::string_view key) {
    const std::string inner = engine::base64::encode(jsonText);
    return engine::base64::encode(Cryptor::encryptAES128(key, inner, true));
}

std::string body(std::string_view jsonText, std::string_view key) {
    // Standard Base64 may hold "+" and "=", which mean something else in a form body.
    return "data=" + GameUtils::urlencode(encode(jsonText, key));
}

}  // namespace RequestFrame
