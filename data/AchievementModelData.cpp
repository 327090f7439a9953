/*
 * Builds a player's progress record from a dictionary and writes it back. Reading and writing go
 * through setStatus() and getStatus(), so the dictionary carries the plain number, not the masked
 * one.
 */
#include "data/AchievementModelData.h"

#include "data/RecordFields.h"

namespace {
constexpr int32_t kOffsetDivisor = 1343;
}  // namespace

AchievementModelData::AchievementModelData(int32_t id)
    : id_(id), status_(MaskingOffset::fromClock(kOffsetDivisor)) {}

engine::RefPtr<AchievementModelData> AchievementModelData::createFromDictionary(
    const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto data = engine::makeRef<AchievementModelData>(RecordFields::intOr(dictionary, "id", 0));
    data->setStatus(RecordFields::intOr(dictionary, "status", 0));
    data->setFinish(static_cast<FinishType>(RecordFields::intOr(dictionary, "finish", 0)));
    return data;
}

engine::Value AchievementModelData::createDictionary() const {
    // The finish state is written as its number and cast back on reading, so FinishType's values
    // must stay fixed.
    return engine::Value(engine::ValueDict{
        {"id", engine::Value(getID())},
        {"status", engine::Value(getStatus())},
        {"finish", engine::Value(static_cast<int32_t>(getFinish()))},
    });
}
