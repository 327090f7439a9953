#pragma once
// RewardModel: what the player takes for a completed achievement: gems (type 1) or units of a
// support item (type 2, the item id in "kind"). Any other type gives nothing.

#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class RewardModel : public engine::Ref {
public:
    enum RewardType : int32_t { kRewardGem = 1, kRewardItem = 2 };

    // The "rewards" object of an achievement; null when `dictionary` is not a dictionary.
    static engine::RefPtr<RewardModel> createFromDictionary(const engine::Value& dictionary);
    // {"type", "kind", "value"}.
    engine::Value createDictionary() const;

    ~RewardModel() override = default;

    virtual int32_t getType() const { return type_; }
    virtual void setType(int32_t type) { type_ = type; }
    // The support item id of an item reward ("kind").
    virtual int32_t getRewardKind() const { return kind_; }
    virtual void setRewardKind(int32_t kind) { kind_ = kind; }
    // How many gems or items ("value").
    virtual int32_t getRewardValue() const { return value_; }
    virtual void setRewardValue(int32_t value) { value_ = value; }

private:
    int32_t type_ = 0;
    int32_t kind_ = 0;
    int32_t value_ = 0;
};
