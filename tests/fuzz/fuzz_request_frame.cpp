// The request frame on any payload under any key: the body holds only form-safe characters,
// and undoing each layer in turn (percent-encoding, Base64, the cipher, Base64) gives back the
// payload byte for byte. The first byte of the input says how many of the next bytes are the
// key (at most 32); the rest is the payload.

#include <algorithm>
#include <cctype>

#include "data/Cryptor.h"
#include "engine/base/Base64.h"
#include "online/RequestFrame.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool formSafe(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // urlencode writes upper case only
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
        fuzz::check(high >= 0 && low >= 0, "a stray % in the body", text);
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string hexOf(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t keyLength = std::min<size_t>(data[0] % 33, size - 1);
    const std::string_view key = fuzz::text(data + 1, keyLength);
    const std::string_view payload = fuzz::text(data + 1 + keyLength, size - 1 - keyLength);

    const std::string body = RequestFrame::body(payload, key);
    fuzz::check(body.rfind("data=", 0) == 0, "the body does not start with data=", body);
    const std::string_view value = std::string_view(body).substr(5);
    fuzz::check(std::all_of(value.begin(), value.end(),
                            [](char c) { return formSafe(static_cast<unsigned char>(c)); }),
                "the body holds a character a form cannot carry", body);

    const std::string outer = percentDecoded(value);
    fuzz::check(outer == RequestFrame::encode(payload, key), "body() is not encode() encoded");
    const auto cipher = engine::base64::decode(outer);
    fuzz::check(cipher.has_value(), "the outer layer is not Base64", outer);
    fuzz::check(cipher->size() % 16 == 0, "the cipher text is not whole blocks", outer);
    const auto inner = engine::base64::decode(Cryptor::decryptAES128(key, hexOf(*cipher)));
    fuzz::check(inner.has_value(), "the deciphered layer is not Base64", outer);
    fuzz::check(*inner == payload, "the payload did not come back", *inner);
    return 0;
}
