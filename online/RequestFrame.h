#pragma once
// RequestFrame: how a request to the game's web service is put on the wire, and when an answer
// counts as received.
//
// A request is a dictionary of keys written as JSON (JSONUtils), Base64'd, enciphered under
// one of the two payload keys (Cryptor, raw bytes), Base64'd again, percent-encoded and sent
// as the form body "data=...". Answers are plain JSON; one counts only when the client says
// it succeeded, the status is 200, the body is not empty and it parses. Everything else is
// the one failure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Value.h"
#include "engine/net/HttpResponse.h"

namespace RequestFrame {

// Base64(cipher(Base64(jsonText))) under `key`.
std::string encode(std::string_view jsonText, std::string_view key);

// The whole form body: "data=" and the percent-encoded encode().
std::string body(std::string_view jsonText, std::string_view key);

// The answer's JSON as an engine value (an object, an array or a scalar), or nothing when it
// does not count as received.
std::optional<engine::Value> received(const engine::HttpResponse& response);

// A number the service sends either as decimal text ("1200") or as a JSON number; 0 for
// anything else.
int32_t number(const engine::Value& value);

}  // namespace RequestFrame
