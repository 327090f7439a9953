#pragma once
// TargetModel: one target of a campaign level or a puzzle, as the level file gives it.
//
// The type says what is counted (a score, a combo size, stones made or used, a turn or time
// limit...), the number which kind of it (a stone kind, a combo size; 0 where there is none)
// and the value how many, how much or how long. The play screen counts the events; this model
// only carries the three numbers.

#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class TargetModel : public engine::Ref {
public:
    // One entry of a level's "targets"; null when `dictionary` is not a dictionary. Members
    // that are missing or not integers read as 0.
    static engine::RefPtr<TargetModel> createFromDictionary(const engine::Value& dictionary);
    // {"type", "number", "value"}, the form createFromDictionary reads.
    engine::Value createDictionary() const;

    ~TargetModel() override = default;

    virtual int32_t getType() const { return type_; }
    virtual void setType(int32_t type) { type_ = type; }
    virtual int32_t getTargetValue() const { return value_; }
    virtual void setTargetValue(int32_t value) { value_ = value; }
    virtual int32_t getTargetNumber() const { return number_; }
    virtual void setTargetNumber(int32_t number) { number_ = number; }

private:
    int32_t type_ = 0;
    int32_t number_ = 0;
    int32_t value_ = 0;
};
