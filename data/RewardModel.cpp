/*
 * Copies a reward's three integers between a dictionary and an object. Neither direction checks
 * the type, so an unknown one survives loading and saving unchanged.
 */
#include "data/RewardModel.h"

#include "data/ModelFields.h"

engine::RefPtr<RewardModel> RewardModel::createFromDictionary(const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto reward = engine::makeRef<RewardModel>();
    reward->type_ = ModelFields::intField(dictionary, "type");
    reward->kind_ = ModelFields::intField(dictionary, "kind");
    reward->value_ = ModelFields::intField(dictionary, "value");
    return reward;
}

engine::Value RewardModel::createDictionary() const {
    engine::ValueDict d;
    d.emplace("type", type_);
    d.emplace("kind", kind_);
    d.emplace("value", value_);
    return engine::Value(std::move(d));
}
