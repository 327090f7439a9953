/*
 * Carries an achievement's target between its dictionary form and three integers. Reading and
 * writing use the same three keys, so a written target can be read back; input that is no
 * dictionary gives null, which callers must check.
 */
#include "data/TargetAchievModel.h"

#include "data/ModelFields.h"

engine::RefPtr<TargetAchievModel> TargetAchievModel::createFromDictionary(
    const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto target = engine::makeRef<TargetAchievModel>();
    target->type_ = ModelFields::intField(dictionary, "type");
    target->number_ = ModelFields::intField(dictionary, "number");
    target->value_ = ModelFields::intField(dictionary, "value");
    return target;
}

engine::Value TargetAchievModel::createDictionary() const {
    engine::ValueDict d;
    d.emplace("type", type_);
    d.emplace("number", number_);
    d.emplace("value", value_);
    return engine::Value(std::move(d));
}
