/*
 * Keeps the time attack score under a masking offset taken from the clock at construction. Reading
 * and writing go through setScore and getScore, so the offset itself is not part of the
 * dictionary.
 */
#include "data/TimeAttackModeData.h"

#include "data/RecordFields.h"

namespace {
constexpr int32_t kOffsetDivisor = 2694;
}  // namespace

TimeAttackModeData::TimeAttackModeData() : score_(MaskingOffset::fromClock(kOffsetDivisor)) {}

engine::RefPtr<TimeAttackModeData> TimeAttackModeData::createFromDictionary(
    const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto data = engine::makeRef<TimeAttackModeData>();
    data->setScore(RecordFields::intOr(dictionary, "score", 0));
    return data;
}

engine::Value TimeAttackModeData::createDictionary() const {
    return engine::Value(engine::ValueDict{{"score", engine::Value(getScore())}});
}
