#pragma once
// RequestFrame: how a request to the game's web service is put on the wire.
//
// A request is a dictionary of keys written as JSON (JSONUtils), Base64'd, enciphered under
// one of the two payload keys (Cryptor, raw bytes), Base64'd again, percent-encoded and sent
// as the form body "data=...". Answers are plain JSON (ServiceAnswer reads them).

#include <string>
#include <string_view>

namespace RequestFrame {

// Base64(cipher(Base64(jsonText))) under `key`.
std::string encode(std::string_view jsonText, std::string_view key);

// The whole form body: "data=" and the percent-encoded encode().
std::string body(std::string_view jsonText, std::string_view key);

}  // namespace RequestFrame
