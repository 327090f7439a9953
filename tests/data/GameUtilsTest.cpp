/*
 * Checks the text helpers with tables of inputs and the exact results expected for them. Counting
 * characters is the base of the UTF-8 tests: cutting is tested against StringUTF8Length, and
 * shortening counts in characters as well. Where JSONUtils has a helper of the same name, the same
 * table runs over both, so a change to one has to be made in the other too.
 */
#include "data/GameUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "data/JSONUtils.h"

namespace {

// Two-byte, three-byte and four-byte characters.
const std::string kE = "\xc3\xa9";
const std::string kSun = "\xe6\x97\xa5";
const std::string kGem = "\xf0\x9f\x92\x8e";

// The count is in copies, not bytes: times(kGem, 11) is 11 characters in 44 bytes. A count of zero
// or less gives an empty string.
std::string times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// UTF-8 continuation bytes have the bit form 10xxxxxx, so the top two bits decide: 0xa9 & 0xc0 is
// 0x80, while the lead byte 0xc3 gives 0xc0.
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

}  // namespace

// The pair -999 and -1000 shows that the sign must not count as a digit, which would give "-,999".
// INT64_MIN has no positive counterpart in 64 bits, so negating the number before grouping it
// would overflow.
TEST(GameUtilsTest, ThousandSeparators) {
    const struct {
        int64_t n;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {INT32_MAX, "2,147,483,647"},
        // Negative numbers: the sign stays in front, the digits are grouped as usual.
        {-1, "-1"},
        {-999, "-999"},
        {-1000, "-1,000"},
        {-123456, "-123,456"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtils::formatThousandSeparator(c.n), c.text);
}

// Escaping works byte by byte, so the two-byte kE becomes two escapes. The text with a zero byte
// is built with its length, as the literal alone would end at that byte.
TEST(GameUtilsTest, UrlEncodingKeepsOnlyUnreservedBytes) {
    const struct {
        std::string text;
        const char* encoded;
    } cases[] = {
        {"a+b=c", "a%2Bb%3Dc"},
        {" ", "%20"},
        {kE, "%C3%A9"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"data=/?&%#", "data%3D%2F%3F%26%25%23"},
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameUtils::urlencode(c.text), c.encoded);
        EXPECT_EQ(GameUtils::urldecode(c.encoded), c.text) << "decoding undoes it";
    }
    // What a stored name may hold besides: lower-case digits, and stray or cut-off escapes,
    // which stay as they are.
    const std::pair<const char*, std::string> decoded[] = {
        {"%c3%a9", kE}, {"100%", "100%"}, {"%4", "%4"}, {"%zz%41", "%zzA"}, {"a+b", "a+b"}};
    // These run one way only, because encoding the plain text would not give the same input back:
    // "100%" would become "100%25". After a stray percent sign, reading goes on with the next
    // character, so the %41 in "%zz%41" still turns into "A".
    for (const auto& [text, plain] : decoded) EXPECT_EQ(GameUtils::urldecode(text), plain) << text;

    // Both digits are needed even for small values: an escape with a single digit, such as "%4",
    // is left undecoded.
    EXPECT_EQ(GameUtils::char2hex(0x00), "00");
    EXPECT_EQ(GameUtils::char2hex(0xab), "AB");
    EXPECT_EQ(GameUtils::char2hex(0xff), "FF");
}

// The length is the number of bytes that are not continuation bytes: "h" + kE + "llo" has 6 bytes,
// one of them a continuation, so 5. Nothing is validated, which is why broken text still has a
// defined length.
TEST(GameUtilsTest, UTF8LengthCountsCharacterStarts) {
    const struct {
        std::string text;
        size_t length;
    } cases[] = {
        {"", 0},
        {"hello", 5},
        {"h" + kE + "llo", 5},
        {kSun + kSun, 2},
        {kGem, 1},
        // Invalid bytes: a stray continuation byte counts with the character before it, any
        // other byte counts as one character.
        {"\x80", 0},
        {"a\x80\x80", 1},
        {"\xff\xfe", 2},
        {"\xc3", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameUtils::StringUTF8Length(c.text), c.length) << c.text;
        EXPECT_EQ(JSONUtils::StringUTF8Length(c.text), c.length) << c.text;
    }
}

// Start and length are in characters. In kE + kSun + kGem + "x", start 1 and length 2 skip 2 bytes
// and take 3 + 4. A start at or past the end gives an empty text, and a length that is too large
// stops at the end.
TEST(GameUtilsTest, SubStringCutsOnlyBetweenCharacters) {
    // The literal "\x80" "ab" is split because a hex escape takes in all hex digits that follow,
    // and a and b are such digits.
    const struct {
        std::string text;
        size_t start;
        size_t length;
        std::string expected;
    } cases[] = {
        {"hello", 0, 3, "hel"},
        {"hello", 0, 10, "hello"},
        {"hello", 0, 0, ""},
        {"hello", 2, 2, "ll"},
        {"hello", 5, 1, ""},
        {"hello", 9, 1, ""},
        {kE + kSun + kGem + "x", 0, 1, kE},
        {kE + kSun + kGem + "x", 0, 3, kE + kSun + kGem},
        {kE + kSun + kGem + "x", 1, 2, kSun + kGem},
        {"\x80"
         "ab",
         0, 1,
         "\x80"
         "a"},
        {"a\xc3", 0, 2, "a\xc3"},
        {"", 0, 5, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameUtils::subStringUTF8(c.text, c.start, c.length), c.expected)
            << c.text << " " << c.start << " " << c.length;
    }

    // Whatever the bytes, the first n characters are a prefix ending before a character start
    // (an empty prefix may stand before stray continuation bytes).
    const std::string texts[] = {"plain", times(kE, 7), kSun + "a" + kGem + kE,
                                 "\x80\x80x\xff\xc3\xa9\xe6\x97", std::string("a\0b", 3)};
    for (const auto& t : texts) {
        // A text has at most as many characters as bytes, so the last n asks for more than there
        // is and must return the whole text.
        for (size_t n = 0; n <= t.size() + 1; ++n) {
            SCOPED_TRACE(t + " " + std::to_string(n));
            std::string sub = GameUtils::subStringUTF8(t, 0, n);
            EXPECT_EQ(t.compare(0, sub.size(), sub), 0);
            EXPECT_EQ(GameUtils::StringUTF8Length(sub),
                      std::min(n, GameUtils::StringUTF8Length(t)));
            if (!sub.empty() && sub.size() < t.size()) {
                EXPECT_FALSE(isContinuation(t[sub.size()]));
            }
        }
    }
}

// A text of up to n characters is kept. A longer one keeps its first n - 2 characters and gains
// three dots, so it ends up one over the limit: 12 characters with n = 10 become 8 + 3 = 11. Below
// n = 2 the kept part stays at zero, leaving just the dots.
TEST(GameUtilsTest, TruncateShortensLongNamesWithDots) {
    const struct {
        std::string text;
        int n;
        std::string expected;
    } cases[] = {
        {"twelve chars", 10, "twelve c..."},
        {"ten chars!", 10, "ten chars!"},
        {times(kE, 12), 10, times(kE, 8) + "..."},
        {times(kGem, 11), 10, times(kGem, 8) + "..."},
        {"abc", 2, "..."},
        {"abc", 1, "..."},
        {"abc", 0, "..."},
        {"abc", -4, "..."},
        {"ab", 2, "ab"},
        {"", 0, ""},
        {"a" + kSun + "b" + kSun, 3, "a..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameUtils::truncateStringByLength(c.text, c.n), c.expected)
            << c.text << " " << c.n;
        EXPECT_EQ(JSONUtils::truncateStringByLength(c.text, c.n), c.expected);
    }
}

// Reading skips leading blanks, takes one optional sign and stops at the first character that is
// no digit, so "0x10" gives 0. Values outside 32 bits are held at the nearest limit. No value at
// all, unlike 0, means that no digit followed the blanks and sign, as in "- 5".
TEST(GameUtilsTest, LeadingIntReadsTheNumberAtTheStart) {
    const struct {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"12abc", 12},
        {"-5", -5},
        {"+7", 7},
        {"  \t42 gems", 42},
        {"0x10", 0},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MAX},
        {"-99999999999999999999999", INT32_MIN},
        {"999999999999999999999999999999", INT32_MAX},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {"- 5", std::nullopt},
        {"\xe6\x97\xa5"
         "5",
         std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtils::leadingInt(c.text), c.value) << c.text;
}
