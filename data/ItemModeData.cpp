/*
 * Turns one support item's stock into a dictionary and back; the count is sealed from construction
 * on and is plain only in what getValue() returns.
 */
#include "data/ItemModeData.h"

#include "data/RecordFields.h"

namespace {
constexpr int32_t kOffsetDivisor = 2124;
}  // namespace

// Each object takes its own offset, together with the first value it hides.
ItemModeData::ItemModeData(int32_t id, int32_t value)
    : id_(id), value_(MaskingOffset::fromClock(kOffsetDivisor), value) {}

engine::RefPtr<ItemModeData> ItemModeData::createFromDictionary(const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    return engine::makeRef<ItemModeData>(RecordFields::intOr(dictionary, "id", 0),
                                         RecordFields::intOr(dictionary, "value", 0));
}

engine::Value ItemModeData::createDictionary() const {
    return engine::Value(engine::ValueDict{
        {"id", engine::Value(getID())},
        {"value", engine::Value(getValue())},
    });
}
