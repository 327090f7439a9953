/*
 * Turns one level's saved result into an object and back. Loading goes through setScore(), which
 * seals the score under an offset drawn for this object, and saving writes the opened number, so
 * neither the offset nor the cipher text reaches the dictionary.
 */
#include "data/PuzzleModeData.h"

#include "data/RecordFields.h"

namespace {
constexpr int32_t kOffsetDivisor = 1143;
}  // namespace

PuzzleModeData::PuzzleModeData(int32_t id)
    : id_(id), score_(MaskingOffset::fromClock(kOffsetDivisor)) {}

engine::RefPtr<PuzzleModeData> PuzzleModeData::createFromDictionary(
    const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    // An "id" that is missing or holds a container gives 0.
    auto data = engine::makeRef<PuzzleModeData>(RecordFields::intOr(dictionary, "id", 0));
    data->setScore(RecordFields::intOr(dictionary, "score", 0));
    data->setPlayTime(RecordFields::intOr(dictionary, "playtime", 0));
    data->setFinish(RecordFields::intOr(dictionary, "finish", 0));
    return data;
}

engine::Value PuzzleModeData::createDictionary() const {
    return engine::Value(engine::ValueDict{
        {"id", engine::Value(getID())},
        {"score", engine::Value(getScore())},
        {"playtime", engine::Value(getPlayTime())},
        {"finish", engine::Value(getFinish())},
    });
}
