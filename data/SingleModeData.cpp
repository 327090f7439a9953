/*
 * Loads and saves the single mode's best score as a plain number.
 */
#include "data/SingleModeData.h"

#include "data/RecordFields.h"

namespace {
constexpr int32_t kOffsetDivisor = 2124;
}  // namespace

SingleModeData::SingleModeData() : score_(MaskingOffset::fromClock(kOffsetDivisor)) {}

engine::RefPtr<SingleModeData> SingleModeData::createFromDictionary(
    const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto data = engine::makeRef<SingleModeData>();
    // setScore() only raises and a new object starts at 0, so a saved -5 loads as 0.
    data->setScore(RecordFields::intOr(dictionary, "score", 0));
    return data;
}

engine::Value SingleModeData::createDictionary() const {
    return engine::Value(engine::ValueDict{{"score", engine::Value(getScore())}});
}
