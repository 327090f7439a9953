#pragma once
// RequestFrameDecoder: the web service's side of the request frame, for tests.
//
// Undoes what the game does to a request: the form body "data=...", percent-decoding, Base64,
// the cipher under the given key, Base64 again and the JSON. Written from the frame's
// description rather than from the game's encoder, so a fault in either shows.

#include <string>
#include <string_view>

#include "engine/base/Value.h"

namespace testsupport {

// The request's keys; null when any step fails (wrong key, damaged body, not JSON).
engine::Value decodeRequestFrame(std::string_view body, std::string_view key);

}  // namespace testsupport
