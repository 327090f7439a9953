#include "data/Cryptor.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "data/AesBlockCipher.h"

namespace Cryptor {

namespace {

constexpr size_t kBlock = AesBlockCipher::kBlockSize;
// Blocks handled per pass: hex digits, then AES, then padding, each over a chunk that stays in
// the first-level cache. Doing one block at a time costs a third of the speed: the other work
// between the AES calls keeps the processor from overlapping them.
constexpr size_t kChunkBlocks = 256;
constexpr unsigned char kBad = 0xff;

// Nibble of each byte value, kBad for anything that is not a hex digit.
constexpr std::array<unsigned char, 256> makeNibbles() {
    std::array<unsigned char, 256> t{};
    for (auto& v : t) v = kBad;
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<unsigned char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<unsigned char>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<unsigned char>(c - 'A' + 10);
    return t;
}
constexpr auto kNibbles = makeNibbles();

constexpr char kHexDigits[] = "0123456789abcdef";

inline unsigned char nibble(char c) {
    return kNibbles[static_cast<unsigned char>(c)];
}

// Decodes `pairs` digit pairs into out; false on any non-hex digit.
bool decodePairs(const char* hex, size_t pairs, unsigned char* out) {
    unsigned char bad = 0;
    for (size_t i = 0; i < pairs; ++i) {
        unsigned char hi = nibble(hex[2 * i]);
        unsigned char lo = nibble(hex[2 * i + 1]);
        bad |= hi | lo;
        out[i] = static_cast<unsigned char>((hi << 4) | (lo & 0x0f));
    }
    // Valid nibbles never set the high bits, kBad always does.
    return (bad & 0xf0) == 0;
}

#if defined(__SSE2__)
// The digit tests below, per byte lane c of a vector:
//   d = c - '0' and l = (c | 0x20) - 'a' + 10, wrapping;
//   c is a hex digit when d < 10 or l - 10 < 6 (unsigned), and then its nibble is min(d, l)
//   (for a digit l wraps high, for a letter d is 17 or more).

// Nibbles of 16 hex digits; `valid` gets 0xff in the lanes that were digits.
inline __m128i nibbles16(__m128i c, __m128i& valid) {
    __m128i d = _mm_sub_epi8(c, _mm_set1_epi8('0'));
    __m128i l = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a' - 10));
    __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
    __m128i l6 = _mm_sub_epi8(l, _mm_set1_epi8(10));
    __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(l6, _mm_set1_epi8(5)), l6);
    valid = _mm_or_si128(isDigit, isLetter);
    return _mm_min_epu8(d, l);
}

// 32 hex digits to one 16-byte block; false on any non-hex digit.
inline bool decodeBlockSse2(const char* hex, unsigned char* out) {
    __m128i validLo, validHi;
    __m128i lo = nibbles16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hex)), validLo);
    __m128i hi = nibbles16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hex + 16)), validHi);
    // Each 16-bit lane holds (first digit, second digit); the byte is first << 4 | second.
    const __m128i low8 = _mm_set1_epi16(0x00ff);
    auto join = [&](__m128i w) {
        return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(w, low8), 4), _mm_srli_epi16(w, 8));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(join(lo), join(hi)));
    return _mm_movemask_epi8(_mm_and_si128(validLo, validHi)) == 0xffff;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define TW_HAVE_AVX2_PATH 1
// The same on 256-bit vectors, two blocks per step: most of the time spent beside AES.
__attribute__((target("avx2"))) inline __m256i nibbles32(__m256i c, __m256i& valid) {
    __m256i d = _mm256_sub_epi8(c, _mm256_set1_epi8('0'));
    __m256i l =
        _mm256_sub_epi8(_mm256_or_si256(c, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a' - 10));
    __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(9)), d);
    __m256i l6 = _mm256_sub_epi8(l, _mm256_set1_epi8(10));
    __m256i isLetter = _mm256_cmpeq_epi8(_mm256_min_epu8(l6, _mm256_set1_epi8(5)), l6);
    valid = _mm256_or_si256(isDigit, isLetter);
    return _mm256_min_epu8(d, l);
}

// `blocks` whole blocks of hex digits; false on any non-hex digit.
__attribute__((target("avx2"))) bool decodeBlocksAvx2(const char* hex, unsigned char* out,
                                                      size_t blocks) {
    // Byte pairs (first, second) as first * 16 + second in each 16-bit lane.
    const __m256i weights = _mm256_set1_epi16(0x0110);
    __m256i valid = _mm256_set1_epi8(-1);
    size_t b = 0;
    for (; b + 2 <= blocks; b += 2) {
        __m256i va, vb;
        __m256i a =
            nibbles32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(hex + b * 32)), va);
        __m256i c =
            nibbles32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(hex + b * 32 + 32)), vb);
        valid = _mm256_and_si256(valid, _mm256_and_si256(va, vb));
        __m256i packed =
            _mm256_packus_epi16(_mm256_maddubs_epi16(a, weights), _mm256_maddubs_epi16(c, weights));
        // packus works per 128-bit half; put the two blocks back in order.
        packed = _mm256_permute4x64_epi64(packed, 0xd8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b * kBlock), packed);
    }
    bool ok = _mm256_movemask_epi8(valid) == -1;
    if (b < blocks) ok &= decodeBlockSse2(hex + b * 32, out + b * kBlock);
    return ok;
}

bool cpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
#endif

// Index of the first zero byte of a block, 16 when there is none.
size_t plainLength(const unsigned char* block) {
    const void* zero = std::memchr(block, 0, kBlock);
    return zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - block) : kBlock;
}

// `blocks` whole blocks of hex digits (32 per block); false on any non-hex digit.
bool decodeBlocks(const char* hex, unsigned char* out, size_t blocks) {
#if defined(TW_HAVE_AVX2_PATH)
    if (cpuHasAvx2()) return decodeBlocksAvx2(hex, out, blocks);
#endif
#if defined(__SSE2__)
    bool ok = true;
    for (size_t b = 0; b < blocks; ++b) ok &= decodeBlockSse2(hex + b * 32, out + b * kBlock);
    return ok;
#else
    return decodePairs(hex, blocks * kBlock, out);
#endif
}

}  // namespace

std::string encryptAES128(std::string_view key, std::string_view text, bool raw) {
    if (text.empty()) return {};
    AesBlockCipher aes(key, AesBlockCipher::Direction::Encrypt);
    const size_t blocks = (text.size() + kBlock - 1) / kBlock;
    std::string out(blocks * kBlock * (raw ? 1 : 2), '\0');
    char* dst = out.data();
    alignas(16) unsigned char chunk[kChunkBlocks * kBlock];
    for (size_t first = 0; first < blocks; first += kChunkBlocks) {
        const size_t n = std::min(kChunkBlocks, blocks - first);
        const size_t offset = first * kBlock;
        const size_t copy = std::min(n * kBlock, text.size() - offset);
        std::memcpy(chunk, text.data() + offset, copy);
        std::memset(chunk + copy, 0, n * kBlock - copy);  // zero padding of the last block
        aes.cryptBlocks(chunk, chunk, n);
        if (raw) {
            std::memcpy(dst, chunk, n * kBlock);
            dst += n * kBlock;
        } else {
            for (size_t i = 0; i < n * kBlock; ++i) {
                *dst++ = kHexDigits[chunk[i] >> 4];
                *dst++ = kHexDigits[chunk[i] & 0x0f];
            }
        }
    }
    return out;
}

std::string decryptAES128(std::string_view key, std::string_view hexText) {
    // A lone last digit is ignored, but it still has to be a digit.
    if (hexText.size() % 2 == 1 && nibble(hexText.back()) == kBad) return {};
    const size_t bytes = hexText.size() / 2;
    if (bytes == 0) return {};
    AesBlockCipher aes(key, AesBlockCipher::Direction::Decrypt);
    const size_t blocks = (bytes + kBlock - 1) / kBlock;
    // Room for every block whole; the plain text is then at most that long.
    std::string out(blocks * kBlock, '\0');
    char* dst = out.data();
    alignas(16) unsigned char chunk[kChunkBlocks * kBlock];
    for (size_t first = 0; first < blocks; first += kChunkBlocks) {
        const size_t n = std::min(kChunkBlocks, blocks - first);
        const char* hex = hexText.data() + first * kBlock * 2;
        // Only the very last block of the text can be partial.
        const size_t pairs = std::min(n * kBlock, bytes - first * kBlock);
        const size_t whole = pairs / kBlock;
        bool ok = decodeBlocks(hex, chunk, whole);
        if (whole < n) {
            // The final partial block is filled up with zero bytes.
            std::memset(chunk + whole * kBlock, 0, kBlock);
            ok &= decodePairs(hex + whole * kBlock * 2, pairs % kBlock, chunk + whole * kBlock);
        }
        if (!ok) return {};
        // Straight into the result; usually only the last block has zero bytes to drop.
        auto* plain = reinterpret_cast<unsigned char*>(dst);
        aes.cryptBlocks(chunk, plain, n);
        const void* zero = std::memchr(plain, 0, n * kBlock);
        if (!zero) {
            dst += n * kBlock;
            continue;
        }
        // Blocks before the first zero stay where they are; from there on, keep each block's
        // bytes up to its first zero (moving down, so nothing is overwritten before it is read).
        size_t i = static_cast<size_t>(static_cast<const unsigned char*>(zero) - plain) / kBlock;
        dst += i * kBlock;
        for (; i < n; ++i) {
            const size_t keep = plainLength(plain + i * kBlock);
            std::memmove(dst, plain + i * kBlock, keep);
            dst += keep;
        }
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

HexDecoded hex_to_string(std::string_view hex) {
    HexDecoded result;
    if (hex.size() % 2 != 0) {
        result.error = "odd length";
        return result;
    }
    result.bytes.resize(hex.size() / 2);
    if (!decodePairs(hex.data(), result.bytes.size(),
                     reinterpret_cast<unsigned char*>(result.bytes.data()))) {
        result.bytes.clear();
        result.error = "not a hex digit";
    }
    return result;
}

}  // namespace Cryptor
