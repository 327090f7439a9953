/*
 * Picks the reply selector from a message, testing for text because Value converts leniently.
 */
#include "engine/native/NativePlatform.h"

namespace engine {

std::string NativePlatform::selectorOf(const Value& params) {
    const Value& selector = params["to_be_called"];
    return selector.isString() ? selector.asString() : std::string();
}

}  // namespace engine
