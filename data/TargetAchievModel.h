#pragma once
// TargetAchievModel: what an achievement waits for: the kind of game event (its type), the
// qualifier the event must carry (a chain counter, an effect code, a puzzle id; 1 where there
// is none; not compared for the single-mode score) and the goal its progress must reach.

#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class TargetAchievModel : public engine::Ref {
public:
    // The "targets" object of an achievement; null when `dictionary` is not a dictionary.
    static engine::RefPtr<TargetAchievModel> createFromDictionary(const engine::Value& dictionary);
    // {"type", "number", "value"}.
    engine::Value createDictionary() const;

    ~TargetAchievModel() override = default;

    virtual int32_t getType() const { return type_; }
    virtual void setType(int32_t type) { type_ = type; }
    // The goal ("value").
    virtual int32_t getTargetValue() const { return value_; }
    virtual void setTargetValue(int32_t value) { value_ = value; }
    // The qualifier ("number").
    virtual int32_t getTargetNumber() const { return number_; }
    virtual void setTargetNumber(int32_t number) { number_ = number; }

private:
    int32_t type_ = 0;
    int32_t number_ = 0;
    int32_t value_ = 0;
};
