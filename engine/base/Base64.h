#pragma once
// Base64: text form of binary data for save payloads and requests (RFC 4648, standard
// alphabet, "=" padding, no line breaks).
//
// decode() accepts only that exact form: a length that is a multiple of four, "=" only as the
// last one or two characters, no whitespace or line breaks anywhere, and zero bits in the unused
// low bits of the last character. The mbed TLS decoder underneath is looser: it skips "\n" and
// "\r\n" anywhere (even inside a group of four), accepts a missing or short padding and simply
// drops an incomplete last group ("Zm9vYg" decodes to "foo" without an error), and ignores the
// unused low bits ("Zh==" decodes like "Zg=="). Every one of those would let damaged or
// tampered text through as different bytes, so we check the form ourselves first.

#include <optional>
#include <string>
#include <string_view>

namespace engine::base64 {

std::string encode(std::string_view bytes);

// The decoded bytes, or nullopt when the text is not strictly of the form above.
std::optional<std::string> decode(std::string_view text);

}  // namespace engine::base64
