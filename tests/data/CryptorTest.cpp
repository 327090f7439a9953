#include "data/Cryptor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "data/AesBlockCipher.h"
#include "data/BuildSettings.h"

namespace {

std::string fromHex(std::string_view hex) {
    auto decoded = Cryptor::hex_to_string(hex);
    EXPECT_TRUE(decoded.ok()) << hex;
    return decoded.bytes;
}

// FIPS 197, Appendix C.3 (AES-256).
const std::string kFipsKey =
    fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const std::string kFipsPlain = fromHex("00112233445566778899aabbccddeeff");
constexpr char kFipsCipherHex[] = "8ea2b7ca516745bfeafc49904b496089";

const unsigned char* bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

TEST(CryptorTest, SingleBlockMatchesTheFipsExampleBothWays) {
    unsigned char out[16];
    AesBlockCipher enc(kFipsKey, AesBlockCipher::Direction::Encrypt);
    enc.crypt(bytes(kFipsPlain), out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 16), fromHex(kFipsCipherHex));

    AesBlockCipher dec(kFipsKey, AesBlockCipher::Direction::Decrypt);
    dec.crypt(out, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 16), kFipsPlain);
}

TEST(CryptorTest, EncryptGivesTheFipsCipherTextInBothForms) {
    // 16 bytes make exactly one block: no padding block follows.
    EXPECT_EQ(Cryptor::encryptAES128(kFipsKey, kFipsPlain), kFipsCipherHex);
    EXPECT_EQ(Cryptor::encryptAES128(kFipsKey, kFipsPlain, true), fromHex(kFipsCipherHex));
    // Its plain text starts with a zero byte, and deciphering stops a block at its first zero.
    EXPECT_EQ(Cryptor::decryptAES128(kFipsKey, kFipsCipherHex), "");
}

TEST(CryptorTest, ValueKeyMatchesOpenssl) {
#if !TARNWICK_VALUE_KEY_IS_DEFAULT
    GTEST_SKIP() << "the expected text was made with the default value key";
#endif
    // Made once with openssl, the text zero-padded to 32 bytes, KEY the hex of the value key
    // followed by zeros up to 64 digits:
    //   { printf '%s' '{"life":5,"gem":120}'; head -c 12 /dev/zero; } |
    //   openssl enc -aes-256-ecb -nopad -K KEY | xxd -p
    const std::string text = R"({"life":5,"gem":120})";
    const std::string expected = "d4b7326ee56d64f49f519d2f3c9dcc34c19e4b2e4bc12e7b7f8affbdaae2e07a";
    EXPECT_EQ(Cryptor::encryptAES128(BuildSettings::kValueKey, text), expected);
    EXPECT_EQ(Cryptor::decryptAES128(BuildSettings::kValueKey, expected), text);
}

TEST(CryptorTest, CipherTextLengthGrowsByWholeBlocks) {
    const struct {
        size_t plain;
        size_t hex;
    } cases[] = {{0, 0}, {1, 32}, {15, 32}, {16, 32}, {17, 64}, {32, 64}, {33, 96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        std::string text(c.plain, 'x');
        std::string hex = Cryptor::encryptAES128("k", text);
        EXPECT_EQ(hex.size(), c.hex);
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(Cryptor::encryptAES128("k", text, true).size(), c.hex / 2);
    }
}

TEST(CryptorTest, TextsWithoutZeroBytesRoundTripUnderAnyKey) {
    std::string everyByte;
    for (int i = 1; i < 256; ++i) everyByte.push_back(static_cast<char>(i));
    const std::string texts[] = {
        "7",
        "exactly 16 bytes",
        "seventeen bytes!!",
        "h\xc3\xa9llo \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x92\x8e",
        everyByte + everyByte + everyByte,
    };
    const std::string keys[] = {"", "k", BuildSettings::kValueKey, BuildSettings::kPayloadKey,
                                std::string(40, 'q')};
    for (const auto& key : keys) {
        for (const auto& text : texts) {
            SCOPED_TRACE(key + " / " + text.substr(0, 20));
            std::string hex = Cryptor::encryptAES128(key, text);
            EXPECT_EQ(Cryptor::decryptAES128(key, hex), text);
            // The raw form is the same cipher text as bytes.
            EXPECT_EQ(Cryptor::encryptAES128(key, text, true), fromHex(hex));
        }
    }
}

TEST(CryptorTest, KeysArePaddedWithZerosAndCutAt32Bytes) {
    const std::string text = "a sealed 12345";
    EXPECT_EQ(Cryptor::encryptAES128("abc", text),
              Cryptor::encryptAES128(std::string("abc") + std::string(29, '\0'), text));
    const std::string key32(32, 'K');
    EXPECT_EQ(Cryptor::encryptAES128(key32 + "anything after", text),
              Cryptor::encryptAES128(key32, text));
    EXPECT_NE(Cryptor::encryptAES128("abc", text), Cryptor::encryptAES128("abd", text));
}

TEST(CryptorTest, UpperCaseDigitsDecryptTheSame) {
    // Several blocks, so that every way through the digit reader is taken.
    const std::string text = "lives 5, gems 120, items 1:3 2:0 7:12, stars 4";
    std::string hex = Cryptor::encryptAES128("k", text);
    std::string upper, mixed;
    for (size_t i = 0; i < hex.size(); ++i) {
        upper.push_back(static_cast<char>(std::toupper(hex[i])));
        mixed.push_back(i % 3 ? hex[i] : static_cast<char>(std::toupper(hex[i])));
    }
    EXPECT_EQ(Cryptor::decryptAES128("k", upper), text);
    EXPECT_EQ(Cryptor::decryptAES128("k", mixed), text);
}

TEST(CryptorTest, ZeroBytesCutTheirBlocksAnywhereInALongText) {
    // 600 blocks; deciphering works through them in chunks, so zeros go near chunk edges too.
    std::string text;
    for (int i = 0; text.size() < 600 * 16; ++i) text += "entry " + std::to_string(i) + ";";
    text.resize(600 * 16);
    for (size_t at : {size_t{2}, size_t{16 * 10 + 15}, size_t{16 * 255 + 3}, size_t{16 * 256},
                      size_t{16 * 599 + 8}}) {
        text[at] = '\0';
    }
    // Each block loses everything from its first zero byte.
    std::string expected;
    for (size_t b = 0; b < text.size(); b += 16) {
        std::string block = text.substr(b, 16);
        expected += block.substr(0, block.find('\0'));
    }
    EXPECT_EQ(Cryptor::decryptAES128("k", Cryptor::encryptAES128("k", text)), expected);

    std::string two = std::string("ab\0cd", 5) + std::string(11, 'x') + "second block";
    EXPECT_EQ(Cryptor::decryptAES128("k", Cryptor::encryptAES128("k", two)), "absecond block");
}

TEST(CryptorTest, AnyNonHexCharacterAnywhereGivesAnEmptyText) {
    const std::string text(5 * 16 - 3, 'm');  // five blocks: pairs of blocks and an odd one
    const std::string hex = Cryptor::encryptAES128("k", text);
    ASSERT_EQ(Cryptor::decryptAES128("k", hex), text);
    // The neighbours of '0'-'9', 'A'-'F' and 'a'-'f', and the same with the high bit set.
    const char bad[] = {'/',  ':',    '@',    'G',    '`',    'g',   ' ',
                        '\0', '\x10', '\xb0', '\xc1', '\xe1', '\xff'};
    for (size_t at = 0; at < hex.size(); ++at) {
        for (char c : bad) {
            std::string damaged = hex;
            damaged[at] = c;
            ASSERT_EQ(Cryptor::decryptAES128("k", damaged), "") << "at " << at << " " << int(c);
        }
    }
    // Cut short inside a block, the same holds for the partial block.
    std::string cut = hex.substr(0, 4 * 32 + 7);
    cut[4 * 32 + 2] = 'x';
    EXPECT_EQ(Cryptor::decryptAES128("k", cut), "");
}

TEST(CryptorTest, DamagedCipherTextNeverFailsLoudly) {
    const std::string text = "{\"levels\":[1,2,3],\"name\":\"first map\"}";  // three blocks
    const std::string hex = Cryptor::encryptAES128("key", text);

    // A wrong key gives other bytes, not an error.
    EXPECT_NE(Cryptor::decryptAES128("yek", hex), text);

    // Cut inside the last block: the whole blocks before it stay right, the rest is filled up.
    std::string cut = Cryptor::decryptAES128("key", hex.substr(0, 64 + 10));
    EXPECT_EQ(cut.substr(0, 32), text.substr(0, 32));
    EXPECT_LE(cut.size(), 48u);

    // A lone last digit is ignored.
    EXPECT_EQ(Cryptor::decryptAES128("key", hex + "a"), text);

    const struct {
        const char* what;
        std::string input;
    } empties[] = {
        {"empty", ""},
        {"one digit", "a"},
        {"plain JSON", text},
        {"trailing line break", hex + "\n"},
        {"space inside", hex.substr(0, 10) + " " + hex.substr(11)},
        {"0x prefix", "0x" + hex},
        {"non-hex lone last character", hex + "g"},
        {"zero byte", hex.substr(0, 31) + std::string(1, '\0')},
        {"high bytes", "\xff\xfe" + hex.substr(2)},
    };
    for (const auto& c : empties) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Cryptor::decryptAES128("key", c.input), "");
    }
}

TEST(CryptorTest, HexToStringReportsMalformedText) {
    const struct {
        const char* hex;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"", "", ""},
        {"00ff7f", std::string("\x00\xff\x7f", 3), ""},
        {"ABcd", "\xab\xcd", ""},
        {"abc", "", "odd length"},
        {"zz", "", "not a hex digit"},
        {"0g", "", "not a hex digit"},
        {"12 4", "", "not a hex digit"},
        {"-1", "", "not a hex digit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        auto result = Cryptor::hex_to_string(c.hex);
        EXPECT_EQ(result.bytes, c.bytes);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.ok(), std::string(c.error).empty());
    }
}
