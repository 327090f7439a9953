#pragma once
// NativePlatform: the platform side that answers the native bridge's named messages.
//
// The bridge hands every message to receive() on the main loop, with its parameter dictionary
// and a reply channel. A message that wants an answer carries "to_be_called", the selector to
// answer with; the platform answers through the channel under that selector, from any thread,
// once or (a message that subscribes to news) as often as it has news. The channel may be kept
// and called after the bridge is gone: it then does nothing. Replies are dictionaries of text
// values; anything else (null above all) is how the platform says that it failed. It sits in
// the engine so that the bridge above and the platform sides below meet here without knowing
// each other.

#include <functional>
#include <string>

#include "engine/base/Value.h"

namespace engine {

// Thread-safe; may be copied and called any number of times.
using PlatformReply = std::function<void(const std::string& selector, Value reply)>;

class NativePlatform {
public:
    virtual ~NativePlatform() = default;

    // Main loop only. `params` is always a dictionary.
    virtual void receive(const std::string& message, const Value& params,
                         const PlatformReply& reply) = 0;

    // The selector a message asks to be answered with: its "to_be_called" text, or "" when it
    // wants no answer (no key, or a key that is not text).
    static std::string selectorOf(const Value& params);
};

}  // namespace engine
