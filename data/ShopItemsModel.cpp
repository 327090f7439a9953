/*
 * Loads and saves one shop offer and works out the gem cost of a quantity.
 */
#include "data/ShopItemsModel.h"

#include <climits>
#include <cmath>

#include "data/ModelFields.h"

engine::RefPtr<ShopItemsModel> ShopItemsModel::createFromDictionary(
    const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto offer = engine::makeRef<ShopItemsModel>();
    offer->id_ = ModelFields::intField(dictionary, "item");
    offer->value_ = ModelFields::intField(dictionary, "value");
    offer->price_ = ModelFields::numberField(dictionary, "price");
    return offer;
}

engine::Value ShopItemsModel::createDictionary() const {
    engine::ValueDict d;
    d.emplace("item", id_);
    d.emplace("value", value_);
    d.emplace("price", price_);
    return engine::Value(std::move(d));
}

int32_t ShopItemsModel::getCost(int32_t quantity) const {
    // The negated test also catches a NaN price, which price_ <= 0 would let through.
    if (quantity <= 0 || !(price_ > 0.0f)) return 0;
    // The fraction goes before multiplying: 3 units at 10.5 cost 30, not 31.
    const double cost = static_cast<double>(quantity) * std::trunc(static_cast<double>(price_));
    // Capped before the cast, because converting a double beyond the int32_t range is undefined.
    return cost >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(cost);
}
