#pragma once
// AchievementModelData: the player's progress towards one achievement and its FinishType.
//
// Progress is held only as value + this object's masking offset and never goes down: a lower
// report (a worse score, say) leaves the best progress shown.

#include <cstdint>

#include "data/FinishType.h"
#include "data/OffsetNumber.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class AchievementModelData : public engine::Ref {
public:
    explicit AchievementModelData(int32_t id = 0);
    ~AchievementModelData() override = default;

    virtual int32_t getID() const { return id_; }
    virtual void setID(int32_t id) { id_ = id; }
    virtual FinishType getFinish() const { return finish_; }
    virtual void setFinish(FinishType finish) { finish_ = finish; }

    // Null when `dictionary` is not a dictionary; "status" and "finish" read as 0 when missing.
    static engine::RefPtr<AchievementModelData> createFromDictionary(
        const engine::Value& dictionary);
    // {"id", "status", "finish"} with the plain progress.
    engine::Value createDictionary() const;

    int32_t getStatus() const { return status_.get(); }
    // Keeps the greater of the stored and the given progress.
    void setStatus(int32_t status) { status_.raiseTo(status); }

private:
    int32_t id_;
    OffsetNumber status_;
    FinishType finish_ = kFinishInProgress;
};
