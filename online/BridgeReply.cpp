/*
 * Checks the type before reading, so a reply of the wrong shape gives no text, and a flag of
 * false.
 */
#include "online/BridgeReply.h"

std::optional<std::string> BridgeReply::text(const engine::Value& reply, std::string_view key) {
    if (!reply.isDictionary()) return std::nullopt;
    const engine::Value& v = reply[key];
    if (!v.isString()) return std::nullopt;
    return v.asString();
}

bool BridgeReply::flag(const engine::Value& reply, std::string_view key) {
    const auto value = text(reply, key);
    return value && *value == "true";
}
