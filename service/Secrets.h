#pragma once
// Secrets: the access tokens the graph stand-in hands out, and the digests the store keeps
// of them instead of the tokens themselves.

#include <string>
#include <string_view>

namespace service {

// A fresh token: 32 bytes from the kernel's random source, as 64 hex digits. Throws
// std::runtime_error when the kernel gives no random bytes.
std::string newToken();

// The hex SHA-256 of `text`.
std::string digestOf(std::string_view text);

// Equal texts, compared in a time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace service
