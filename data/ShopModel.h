#pragma once
// ShopModel: everything the shop sells for gems ("ShopModel.json"): the support item offers
// and the life offers, each list in file order.

#include <cstdint>
#include <vector>

#include "data/ShopItemsModel.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class ShopModel : public engine::Ref {
public:
    using Offers = std::vector<engine::RefPtr<ShopItemsModel>>;

    // The root object of "ShopModel.json"; null when `dictionary` is not a dictionary. A list
    // that is missing or not an array is empty; entries that are not objects are left out.
    static engine::RefPtr<ShopModel> createFromDictionary(const engine::Value& dictionary);
    // {"items": [...], "life": [...]}.
    engine::Value createDictionary() const;

    ~ShopModel() override = default;

    // "items": the support item offers.
    const Offers& getItemOffers() const { return items_; }
    void setItemOffers(Offers offers) { items_ = std::move(offers); }
    // "life": the life offers.
    const Offers& getLifeOffers() const { return life_; }
    void setLifeOffers(Offers offers) { life_ = std::move(offers); }

    // The first item offer for support item `itemId`; null when the shop does not sell it.
    engine::RefPtr<ShopItemsModel> getItemOffer(int32_t itemId) const;

private:
    Offers items_;
    Offers life_;
};
