#pragma once
// AesBlockCipher: one AES-256 key schedule, for one direction, working on 16-byte blocks.
//
// Cryptor builds one per call; it is its own class so that the block operation can be checked
// against the published AES examples and measured on its own. A schedule keyed for encryption
// turns cipher text into garbage without an error, hence one object per direction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <mbedtls/aes.h>

class AesBlockCipher {
public:
    static constexpr size_t kBlockSize = 16;
    static constexpr size_t kKeySize = 32;
    enum class Direction { Encrypt, Decrypt };

    // The first 32 bytes of keyText, the rest of the 32-byte key zero.
    AesBlockCipher(std::string_view keyText, Direction direction);
    ~AesBlockCipher();
    AesBlockCipher(const AesBlockCipher&) = delete;
    AesBlockCipher& operator=(const AesBlockCipher&) = delete;

    Direction direction() const { return direction_; }

    // One block in the object's direction; in and out may be the same buffer.
    void crypt(const unsigned char* in, unsigned char* out);
    // `blocks` consecutive blocks, in place or not. One tight loop lets the processor overlap
    // the blocks, which interleaving other work between single blocks would prevent.
    void cryptBlocks(const unsigned char* in, unsigned char* out, size_t blocks);

    // The 32-byte AES key made from a key text: its first 32 bytes, zeros after.
    static std::array<unsigned char, kKeySize> keyBuffer(std::string_view keyText);

private:
    mbedtls_aes_context ctx_;
    Direction direction_;
};
