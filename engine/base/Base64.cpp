#include "engine/base/Base64.h"

#include <mbedtls/base64.h>

#include <cstdint>
#include <limits>

namespace engine::base64 {

namespace {

// Index of c in the standard alphabet, or -1.
int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isStrictForm(std::string_view text) {
    if (text.size() % 4 != 0) return false;
    size_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = (text[text.size() - 2] == '=') ? 2 : 1;
    const size_t dataChars = text.size() - pad;
    for (size_t i = 0; i < dataChars; ++i) {
        if (sextet(static_cast<unsigned char>(text[i])) < 0) return false;
    }
    if (pad == 0) return true;
    // The padded group must carry no bits beyond the bytes it encodes, or two different texts
    // would decode to the same bytes.
    const int last = sextet(static_cast<unsigned char>(text[dataChars - 1]));
    const int unusedMask = (pad == 2) ? 0x0F : 0x03;
    return (last & unusedMask) == 0;
}

}  // namespace

std::string encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (bytes.size() / 3 >= (std::numeric_limits<size_t>::max() - 8) / 4) return {};
    // mbed TLS wants room for a terminating zero as well.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    size_t written = 0;
    const int rc =
        mbedtls_base64_encode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &written,
                              reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (rc != 0) return {};
    out.resize(written);
    return out;
}

std::optional<std::string> decode(std::string_view text) {
    if (!isStrictForm(text)) return std::nullopt;
    if (text.empty()) return std::string();
    std::string out(text.size() / 4 * 3, '\0');
    size_t written = 0;
    const int rc =
        mbedtls_base64_decode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &written,
                              reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (rc != 0) return std::nullopt;
    out.resize(written);
    return out;
}

}  // namespace engine::base64
