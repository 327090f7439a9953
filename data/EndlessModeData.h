#pragma once
// EndlessModeData: the player's best score in the endless mode and the play time kept with it.
//
// The score is held only as value + this object's masking offset and only ever rises; the play
// time is a plain number of seconds.

#include <cstdint>

#include "data/OffsetNumber.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class EndlessModeData : public engine::Ref {
public:
    EndlessModeData();
    ~EndlessModeData() override = default;

    virtual int32_t getPlayTime() const { return playTime_; }
    virtual void setPlayTime(int32_t seconds) { playTime_ = seconds; }

    // Null when `dictionary` is not a dictionary; missing keys read as 0.
    static engine::RefPtr<EndlessModeData> createFromDictionary(const engine::Value& dictionary);
    // {"score", "playtime"} with the plain score.
    engine::Value createDictionary() const;

    int32_t getScore() const { return score_.get(); }
    // Keeps the greater of the stored and the given score.
    void setScore(int32_t score) { score_.raiseTo(score); }

private:
    OffsetNumber score_;
    int32_t playTime_ = 0;
};
