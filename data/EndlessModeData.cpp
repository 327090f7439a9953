/*
 * Converts the endless mode's record between a dictionary and an object with a masked score:
 * reading goes through the setters, and writing takes the plain score back out through getScore().
 */
#include "data/EndlessModeData.h"

#include "data/RecordFields.h"

namespace {
constexpr int32_t kOffsetDivisor = 4112;
}  // namespace

EndlessModeData::EndlessModeData() : score_(MaskingOffset::fromClock(kOffsetDivisor)) {}

engine::RefPtr<EndlessModeData> EndlessModeData::createFromDictionary(
    const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto data = engine::makeRef<EndlessModeData>();
    // setScore() only raises, so a stored score below the fresh object's starting one is ignored.
    data->setScore(RecordFields::intOr(dictionary, "score", 0));
    data->setPlayTime(RecordFields::intOr(dictionary, "playtime", 0));
    return data;
}

engine::Value EndlessModeData::createDictionary() const {
    return engine::Value(engine::ValueDict{
        {"score", engine::Value(getScore())},
        {"playtime", engine::Value(getPlayTime())},
    });
}
