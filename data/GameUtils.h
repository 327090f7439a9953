#pragma once
// GameUtils: small text helpers shared by the screens and the web-service client: numbers with
// thousands separators, percent-encoding of request bodies, and counting and cutting UTF-8 text
// for player names shown in lists.
//
// UTF-8 counting follows one rule: a character is a byte that is not a continuation byte (0x80
// to 0xBF). Cuts therefore always fall just before such a byte, never inside a well-formed
// character; invalid bytes are kept as they are, never dropped or replaced.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace GameUtils {

// 1234567 -> "1,234,567". Negative numbers keep their sign in front of the grouped digits
// ("-1,234").
std::string formatThousandSeparator(int64_t n);

// RFC 3986: letters, digits and "-._~" stay, every other byte becomes %XX (upper case).
std::string urlencode(std::string_view text);

// Undoes urlencode: every %XX (either case) becomes its byte; a "%" not followed by two hex
// digits stays as it is. "+" stays "+" (urlencode never writes it).
std::string urldecode(std::string_view text);

// The two upper-case hex digits of one byte.
std::string char2hex(unsigned char byte);

// Number of characters (bytes that are not continuation bytes).
size_t StringUTF8Length(std::string_view text);

// `length` characters from character `start`; continuation bytes go with the character before
// them. Shorter when the text ends first; empty when it has no more than `start` characters.
std::string subStringUTF8(std::string_view text, size_t start, size_t length);

// More than `length` characters: the first length - 2 and "..." (just "..." when length <= 2).
// Otherwise the text unchanged.
std::string truncateStringByLength(std::string_view text, int length);

// The decimal integer at the start of a text, after any white space, with an optional sign;
// nullopt when the text does not start with one. Saturates at the int32 range: digits read from
// outside may run on for any length.
std::optional<int32_t> leadingInt(std::string_view text);

}  // namespace GameUtils
