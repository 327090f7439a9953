/*
 * Converts one level or puzzle target between three integers and its dictionary form. Both
 * directions must keep the same keys, or a target written here would lose that number when read
 * back.
 */
#include "data/TargetModel.h"

#include "data/ModelFields.h"

engine::RefPtr<TargetModel> TargetModel::createFromDictionary(const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto target = engine::makeRef<TargetModel>();
    target->type_ = ModelFields::intField(dictionary, "type");
    target->number_ = ModelFields::intField(dictionary, "number");
    target->value_ = ModelFields::intField(dictionary, "value");
    return target;
}

engine::Value TargetModel::createDictionary() const {
    engine::ValueDict d;
    d.emplace("type", type_);
    d.emplace("number", number_);
    d.emplace("value", value_);
    return engine::Value(std::move(d));
}
