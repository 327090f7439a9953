#pragma once
// RequestBody: the service's side of the request frame, the form body "data=..." the game
// sends: percent-encoding over Base64 over the cipher (raw bytes) over Base64 over JSON.
//
// Only a JSON object counts as a request; anything else (another form, damaged Base64, a
// cipher text under another key, text that is not JSON, JSON that is not an object) is
// nothing, and the service answers with its error shape.

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Value.h"

namespace service {

// The JSON text inside a frame, or nothing when the body is not one made under `key`.
std::optional<std::string> frameText(std::string_view body, std::string_view key);

// The request's keys: the frame's JSON object, or nothing.
std::optional<engine::Value> frameObject(std::string_view body, std::string_view key);

// A JSON object of plain text (an update notice, a data file), or nothing.
std::optional<engine::Value> parseObject(std::string_view json);

}  // namespace service
