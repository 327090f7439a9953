/*
 * Makes random tokens and SHA-256 digests, both written as 64 lower-case hex digits, and compares
 * secrets of equal length without stopping at the first difference.
 */
#include "service/Secrets.h"

#include <sys/random.h>

#include <mbedtls/sha256.h>

#include <stdexcept>

namespace service {

namespace {

std::string hex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

std::string newToken() {
    unsigned char bytes[32];
    size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may give fewer bytes than asked, so each round fills on from where the last
        // one ended. A failure throws, so no token is made from unfilled bytes.
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) throw std::runtime_error("no random bytes for a token");
        got += static_cast<size_t>(n);
    }
    return hex(bytes, sizeof bytes);
}

std::string digestOf(std::string_view text) {
    unsigned char out[32];
    mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out, 0);
    return hex(out, sizeof out);
}

bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // OR keeps every bit that ever differed; a later equal byte cannot clear it.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace service
