#pragma once
// ShopItemsModel: one offer of the shop. An item offer sells a support item (its id is the
// item's id, its value the quantity the buy dialog starts with); a life offer sells `value`
// lives at once (its id is the offer's own).
//
// The price is a float in the file ("10.0"); the shop charges the whole-number part of it per
// unit.

#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class ShopItemsModel : public engine::Ref {
public:
    // One entry of the "items" or "life" list of "ShopModel.json"; null when `dictionary` is
    // not a dictionary. The price is read from any number, so a price written as 10 costs 10
    // gems rather than nothing.
    static engine::RefPtr<ShopItemsModel> createFromDictionary(const engine::Value& dictionary);
    // {"item", "value", "price"}, the price as a float.
    engine::Value createDictionary() const;

    ~ShopItemsModel() override = default;

    // "item": the support item id of an item offer, the offer's own id for lives.
    int32_t getID() const { return id_; }
    void setID(int32_t id) { id_ = id; }
    int32_t getValue() const { return value_; }
    void setValue(int32_t value) { value_ = value; }
    float getPrice() const { return price_; }
    void setPrice(float price) { price_ = price; }

    // Gems charged for `quantity` units: quantity x the whole-number part of the price, held
    // within 32 bits. Nothing for a quantity of 0 or less, and a price below 0 counts as 0: an
    // offer never pays gems out.
    int32_t getCost(int32_t quantity) const;

private:
    int32_t id_ = 0;
    int32_t value_ = 0;
    float price_ = 0.0f;
};
