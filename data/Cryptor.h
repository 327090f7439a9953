#pragma once
// Cryptor: the game's one symmetric cipher, for model files, the local save, request payloads
// and sealed values.
//
// AES-256 in ECB mode with zero padding. A key is text: its first 32 bytes, padded with zero
// bytes to 32 (a 12-character key is its 12 bytes and 20 zeros). The usual cipher text form is
// lowercase hex, 32 digits per 16-byte block; the raw form (the bytes themselves) is only for
// request payloads, which Base64 it at once. The keys themselves are build settings.
//
// Deciphering drops everything from the first zero byte of each block to the block's end, which
// is how the padding disappears: the cipher is for text only. A wrong key or a damaged cipher
// text gives meaningless bytes, not an error; callers notice when the text does not parse.

#include <string>
#include <string_view>

namespace Cryptor {

// Cipher text of `text` under `key`: hex form, or the raw bytes when `raw` is set. An empty text
// gives an empty result; a text whose length is a multiple of 16 gets no extra block.
std::string encryptAES128(std::string_view key, std::string_view text, bool raw = false);

// Plain text of a hex-form cipher text (digits of either case). A final partial block is filled
// up with zero bytes and a lone last digit is ignored. Empty when the input is empty or holds
// anything but hex digits: such text was never made by encryptAES128 (a plain model file, say).
std::string decryptAES128(std::string_view key, std::string_view hexText);

struct HexDecoded {
    std::string bytes;
    // Empty on success, else "odd length" or "not a hex digit".
    std::string error;
    bool ok() const { return error.empty(); }
};

// Bytes of hex text (either case). Failures come back in `error`, with no bytes.
HexDecoded hex_to_string(std::string_view hex);

}  // namespace Cryptor
