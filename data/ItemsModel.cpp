/*
 * Copies an item's four fields between a dictionary and an ItemsModel, with the same keys both
 * ways so that written items can be read back.
 */
#include "data/ItemsModel.h"

#include "data/ModelFields.h"

engine::RefPtr<ItemsModel> ItemsModel::createFromDictionary(const engine::Value& dictionary) {
    // Only the outer type is checked here; single fields are left to ModelFields.
    if (!dictionary.isDictionary()) return nullptr;
    auto item = engine::makeRef<ItemsModel>();
    item->id_ = ModelFields::intField(dictionary, "id");
    item->name_ = ModelFields::stringField(dictionary, "name");
    item->image_ = ModelFields::stringField(dictionary, "image");
    item->description_ = ModelFields::stringField(dictionary, "description");
    return item;
}

engine::Value ItemsModel::createDictionary() const {
    engine::ValueDict d;
    d.emplace("id", id_);
    d.emplace("name", name_);
    d.emplace("image", image_);
    d.emplace("description", description_);
    return engine::Value(std::move(d));
}
