/*
 * Reads a request body back into a Value by running one decoding step after another, each on the
 * result of the one before. The first step that fails ends the work with a null Value, so callers
 * cannot tell which one it was.
 */
#include "tests/support/RequestFrameDecoder.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include <rapidjson/document.h>

#include "data/Cryptor.h"
#include "data/JSONLoad.h"
#include "engine/base/Base64.h"

namespace testsupport {

namespace {

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i] == '+' ? ' ' : text[i];
            continue;
        }
        unsigned byte = 0;
        // Both digits must be there: "%41" gives "A", while "%4" at the end fails. They are
        // checked first because sscanf would also take a sign or a space.
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            return std::nullopt;
        }
        if (std::sscanf(std::string(text.substr(i + 1, 2)).c_str(), "%2x", &byte) != 1) {
            return std::nullopt;
        }
        out += static_cast<char>(byte);
        i += 2;
    }
    return out;
}

std::string toHex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 0x80 up.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

}  // namespace

engine::Value decodeRequestFrame(std::string_view body, std::string_view key) {
    constexpr std::string_view prefix = "data=";
    if (body.substr(0, prefix.size()) != prefix) return {};
    const auto outer = percentDecode(body.substr(prefix.size()));
    if (!outer) return {};
    const auto cipher = engine::base64::decode(*outer);
    // The cipher works on whole 16-byte blocks.
    if (!cipher || cipher->empty() || cipher->size() % 16 != 0) return {};
    const auto json = engine::base64::decode(Cryptor::decryptAES128(key, toHex(*cipher)));
    if (!json) return {};
    rapidjson::Document doc;
    if (!JSONLoad::parse(*json, doc)) return {};
    return JSONLoad::toValue(doc);
}

}  // namespace testsupport
