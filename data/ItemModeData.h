#pragma once
// ItemModeData: how many units of one support item the player holds, sealed so the count is
// not found in memory.

#include <cstdint>

#include "data/SealedNumber.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class ItemModeData : public engine::Ref {
public:
    explicit ItemModeData(int32_t id = 0, int32_t value = 0);
    ~ItemModeData() override = default;

    virtual int32_t getID() const { return id_; }
    virtual void setID(int32_t id) { id_ = id; }

    // Null when `dictionary` is not a dictionary; a missing "value" reads as 0.
    static engine::RefPtr<ItemModeData> createFromDictionary(const engine::Value& dictionary);
    // {"id", "value"} with the plain stock.
    engine::Value createDictionary() const;

    int32_t getValue() const { return value_.get(); }
    void setValue(int32_t value) { value_.set(value); }

private:
    int32_t id_;
    SealedNumber value_;
};
