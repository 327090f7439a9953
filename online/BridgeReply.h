#pragma once
// BridgeReply: reading the replies of the platform side.
//
// A reply is a dictionary of text values, flags being the texts "true" and "false". Any other
// value is the platform's way of saying that it failed, and a key that is missing or holds
// something other than text reads as absent; the readers never guess ("TRUE", "1" or a boolean
// are not a true flag).

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Value.h"

class BridgeReply {
public:
    // Whether the reply has the shape of an answer at all.
    static bool isAnswer(const engine::Value& reply) { return reply.isDictionary(); }
    // The text under `key`; none when the reply is no dictionary or the value is not text.
    static std::optional<std::string> text(const engine::Value& reply, std::string_view key);
    // True only for the exact text "true".
    static bool flag(const engine::Value& reply, std::string_view key);
};
