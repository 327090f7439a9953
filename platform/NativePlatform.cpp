/*
 * Reads the reply selector from a message's parameters; anything but text counts as none.
 */
#include "platform/NativePlatform.h"

namespace platform {

std::string NativePlatform::selectorOf(const engine::Value& params) {
    const engine::Value& selector = params["to_be_called"];
    return selector.isString() ? selector.asString() : std::string();
}

}  // namespace platform
