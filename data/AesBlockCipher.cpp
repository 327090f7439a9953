/*
 * Runs AES-256 over whole blocks with one expanded key. The constructor expands the key, and
 * cryptBlocks() reuses it for each block. No state passes between blocks, so a long run may be
 * split across calls at a block boundary with the same result.
 */
#include "data/AesBlockCipher.h"

#include <algorithm>

#include <mbedtls/platform_util.h>

AesBlockCipher::AesBlockCipher(std::string_view keyText, Direction direction)
    : direction_(direction) {
    mbedtls_aes_init(&ctx_);
    auto key = keyBuffer(keyText);
    // 256 bits is always a valid size, so neither call can fail.
    if (direction == Direction::Encrypt) {
        mbedtls_aes_setkey_enc(&ctx_, key.data(), kKeySize * 8);
    } else {
        mbedtls_aes_setkey_dec(&ctx_, key.data(), kKeySize * 8);
    }
    // The context holds the expanded key by now; a plain memset of this dying buffer could be
    // optimised away.
    mbedtls_platform_zeroize(key.data(), key.size());
}

AesBlockCipher::~AesBlockCipher() {
    mbedtls_aes_free(&ctx_);
}  // wipes the round keys too

void AesBlockCipher::crypt(const unsigned char* in, unsigned char* out) {
    cryptBlocks(in, out, 1);
}

void AesBlockCipher::cryptBlocks(const unsigned char* in, unsigned char* out, size_t blocks) {
    const int mode = direction_ == Direction::Encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT;
    for (size_t i = 0; i < blocks; ++i) {
        mbedtls_aes_crypt_ecb(&ctx_, mode, in + i * kBlockSize, out + i * kBlockSize);
    }
}

std::array<unsigned char, AesBlockCipher::kKeySize> AesBlockCipher::keyBuffer(
    std::string_view keyText) {
    // The braces zero the array, which supplies the padding: a 5-byte text leaves 27 zeros.
    std::array<unsigned char, kKeySize> key{};
    std::copy_n(keyText.begin(), std::min(keyText.size(), kKeySize), key.begin());
    return key;
}
