#pragma once
// PuzzleModeData: the player's result in one puzzle or campaign level: its id, the best score
// (sealed), the play time of that best round and whether the level was ever finished.

#include <cstdint>

#include "data/SealedNumber.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class PuzzleModeData : public engine::Ref {
public:
    explicit PuzzleModeData(int32_t id = 0);
    ~PuzzleModeData() override = default;

    virtual int32_t getID() const { return id_; }
    virtual void setID(int32_t id) { id_ = id; }
    virtual int32_t getPlayTime() const { return playTime_; }
    virtual void setPlayTime(int32_t seconds) { playTime_ = seconds; }
    // 1 once the level was won.
    virtual int32_t getFinish() const { return finish_; }
    virtual void setFinish(int32_t finish) { finish_ = finish; }

    // Null when `dictionary` is not a dictionary; keys other than "id" read as 0 when missing.
    static engine::RefPtr<PuzzleModeData> createFromDictionary(const engine::Value& dictionary);
    // {"id", "score", "playtime", "finish"} with the plain score.
    engine::Value createDictionary() const;

    int32_t getScore() const { return score_.get(); }
    // Stores exactly `score`: the best-result rule lives with the caller (finishing a level).
    void setScore(int32_t score) { score_.set(score); }

private:
    int32_t id_;
    SealedNumber score_;
    int32_t playTime_ = 0;
    int32_t finish_ = 0;
};
