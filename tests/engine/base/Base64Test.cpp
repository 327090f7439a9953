/*
 * Checks Base64 encoding and strict decoding with known pairs, binary round trips and malformed
 * text. Decoding gives an optional, so a refusal stays distinct from an empty result, which is the
 * right answer for empty text.
 */
#include "engine/base/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace base64 = engine::base64;

TEST(Base64, MatchesTheRfcVectorsBothWays) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(base64::encode(c.bytes), c.text);
        EXPECT_EQ(base64::decode(c.text), std::optional<std::string>(c.bytes));
    }
}

TEST(Base64, BinaryBytesRoundTripWithoutLineBreaks) {
    std::string all;
    // Covers each byte value once; 256 bytes leave a remainder of 1 modulo 3.
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // Every length modulo 3, with zero bytes at both ends and in the middle.
    const std::string cases[] = {
        std::string(1, '\0'),
        std::string(2, '\0'),
        std::string("\0a\0\0b\0", 6),
        all,
        all + all + all + all + std::string(1, '\0'),
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        const std::string text = base64::encode(bytes);
        // Each started group of three bytes takes four characters: 1 byte gives 3 / 3 * 4 = 4, and
        // 1025 bytes give 342 * 4 = 1368.
        EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(base64::decode(text), bytes);
    }
}

TEST(Base64, RejectsAnythingButTheStrictForm) {
    struct Case {
        const char* why;
        // A std::string, so that the row with a zero byte keeps its full length.
        std::string text;
    };
    // Several of these the mbed TLS decoder alone would accept, most of them by quietly
    // returning other bytes.
    const Case cases[] = {
        {"missing padding", "Zm9vYg"},
        {"short padding", "Zm9vYg="},
        {"lone character", "Z"},
        {"too much padding", "Zg==="},
        {"padding only", "===="},
        {"three pads", "A==="},
        {"padding first", "=Zg="},
        {"data after padding", "Zg=a"},
        {"padding mid-text", "Zg==Zg=="},
        {"trailing newline", "Zm9v\n"},
        {"line break inside a group", "Zm\r\n9v"},
        {"line break between groups", "Zm9v\r\nYmFy"},
        {"space", "Zm 9v"},
        {"tab", "Zm9v\tYg=="},
        {"url-safe alphabet", "Zm-_"},
        {"unused bits set, two pads", "Zh=="},
        {"unused bits set, one pad", "Zm9vYmF="},
        {"zero byte", std::string("Zm9\0", 4)},
        {"high bytes", "\xff\xfe\xfd\xfc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each byte string has one accepted spelling. "Zg==" is "f"; "Zh==" differs only in the
        // four bits that padding leaves unused, so it is refused.
        EXPECT_EQ(base64::decode(c.text), std::nullopt);
    }
}
