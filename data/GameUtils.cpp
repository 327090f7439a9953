/*
 * Formats numbers, percent-encodes and decodes bytes, and measures and cuts UTF-8 text. The
 * cutting functions rest on one test, isContinuation(): StringUTF8Length() counts with it and
 * charStart() uses it to turn a character index into a byte offset, so both agree on what a
 * character is. The functions keep no state between calls.
 */
#include "data/GameUtils.h"

#include <algorithm>
#include <limits>

namespace GameUtils {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

// The top two bits decide: 0xA9 & 0xC0 is 0x80, a continuation, while 0xC3 & 0xC0 is 0xC0 and
// starts a character.
bool isContinuation(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Byte offset where character `index` starts, text.size() when the text has no such character.
// Character 0 starts at 0 even when stray continuation bytes come first: they go with it.
size_t charStart(std::string_view text, size_t index) {
    if (index == 0) return 0;
    size_t seen = 0;
    // For the bytes C3 A9 31 and index 1, C3 raises seen to 1, A9 is skipped and 31 is found at
    // offset 2.
    for (size_t i = 0; i < text.size(); ++i) {
        if (isContinuation(static_cast<unsigned char>(text[i]))) continue;
        if (seen == index) return i;
        ++seen;
    }
    return text.size();
}

}  // namespace

std::string formatThousandSeparator(int64_t n) {
    // The magnitude as unsigned, so that the most negative number has one too.
    uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (n < 0) out.push_back('-');
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits still to come are a multiple of three: 1234567 gets one at
        // i = 1 and i = 4. Without i > 0, 123 would start with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string urlencode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Unsigned, so that a byte above 0x7F gives a table index of 8 to 15 below, not a negative
        // one.
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kUpperHex[c >> 4]);
            out.push_back(kUpperHex[c & 0x0f]);
        }
    }
    return out;
}

std::string urldecode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" that fails the test is copied alone and the next character is looked at afresh, so
        // "%%41" gives "%A".
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string char2hex(unsigned char byte) {
    return {kUpperHex[byte >> 4], kUpperHex[byte & 0x0f]};
}

size_t StringUTF8Length(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return !isContinuation(static_cast<unsigned char>(c));
    }));
}

std::string subStringUTF8(std::string_view text, size_t start, size_t length) {
    const size_t begin = charStart(text, start);
    if (begin >= text.size()) return {};
    // Here start < text.size(), and a text has no more characters than bytes: no overflow.
    const size_t end = length >= text.size() ? text.size() : charStart(text, start + length);
    return std::string(text.substr(begin, end - begin));
}

std::string truncateStringByLength(std::string_view text, int length) {
    if (length < 0) length = 0;
    if (StringUTF8Length(text) <= static_cast<size_t>(length)) return std::string(text);
    // "abcdefgh" with length 5 becomes "abc...": three characters kept, then the dots.
    return subStringUTF8(text, 0, static_cast<size_t>(std::max(length - 2, 0))) + "...";
}

std::optional<int32_t> leadingInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    int64_t value = 0;
    // One above the int32 maximum, so that -2147483648 is still read exactly; the positive
    // 2147483648 is brought down by the final clamp. Capping at every digit also keeps value * 10
    // far inside int64.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    }
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace GameUtils
