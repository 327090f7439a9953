/*
 * Builds the shop from its two lists and writes them back. Both lists share one pair of helpers:
 * loading drops entries that give no offer and saving drops null pointers, so the order is kept
 * while positions may close up.
 */
#include "data/ShopModel.h"

namespace {

ShopModel::Offers offersFrom(const engine::Value& list) {
    ShopModel::Offers offers;
    for (const engine::Value& entry : list.asArray()) {
        if (auto offer = ShopItemsModel::createFromDictionary(entry)) offers.push_back(offer);
    }
    return offers;
}

engine::Value offersValue(const ShopModel::Offers& offers) {
    engine::ValueArray list;
    for (const auto& offer : offers)
        if (offer) list.push_back(offer->createDictionary());
    return engine::Value(std::move(list));
}

}  // namespace

engine::RefPtr<ShopModel> ShopModel::createFromDictionary(const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto shop = engine::makeRef<ShopModel>();
    shop->items_ = offersFrom(dictionary["items"]);
    shop->life_ = offersFrom(dictionary["life"]);
    return shop;
}

engine::Value ShopModel::createDictionary() const {
    engine::ValueDict d;
    d.emplace("items", offersValue(items_));
    d.emplace("life", offersValue(life_));
    return engine::Value(std::move(d));
}

engine::RefPtr<ShopItemsModel> ShopModel::getItemOffer(int32_t itemId) const {
    // Searches in list order, so the earlier of two offers with the same id wins. Null entries,
    // which setItemOffers() can bring in, are passed over.
    for (const auto& offer : items_)
        if (offer && offer->getID() == itemId) return offer;
    return nullptr;
}
