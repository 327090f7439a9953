#pragma once
// SingleModeData: the player's best score in the single mode.
//
// The score is held only as value + this object's masking offset and only ever rises, so a
// worse round never overwrites the best one.

#include <cstdint>

#include "data/OffsetNumber.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class SingleModeData : public engine::Ref {
public:
    SingleModeData();

    // Null when `dictionary` is not a dictionary; a missing "score" reads as 0.
    static engine::RefPtr<SingleModeData> createFromDictionary(const engine::Value& dictionary);
    // {"score": n} with the plain score.
    engine::Value createDictionary() const;

    int32_t getScore() const { return score_.get(); }
    // Keeps the greater of the stored and the given score.
    void setScore(int32_t score) { score_.raiseTo(score); }

private:
    OffsetNumber score_;
};
