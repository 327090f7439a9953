/*
 * Turns one entry of the map list into a MapModel and back into a dictionary. Both directions
 * spell out the same key strings, so a key renamed in one must be renamed in the other. Reading
 * goes through the ModelFields helpers, which put a default in place of a missing or mistyped
 * member.
 */
#include "data/MapModel.h"

#include "data/ModelFields.h"

using ModelFields::intField;
using ModelFields::pointField;
using ModelFields::pointValue;
using ModelFields::stringField;

engine::RefPtr<MapModel> MapModel::createFromDictionary(const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto map = engine::makeRef<MapModel>();
    map->id_ = intField(dictionary, "id");
    map->name_ = stringField(dictionary, "name");
    map->description_ = stringField(dictionary, "description");
    map->image_ = stringField(dictionary, "image");
    map->imageSelect_ = stringField(dictionary, "imageselect");
    map->background_ = stringField(dictionary, "background");
    map->pos_ = pointField(dictionary, "position");
    map->namePos_ = pointField(dictionary, "namePos");
    map->friendPos_ = pointField(dictionary, "friendPos");
    for (const engine::Value& entry : dictionary["levels"].asArray()) {
        if (!entry.isDictionary()) continue;
        // A dictionary without a usable "level" still gets its place, as level 0, so the list can
        // hold ids that no level has.
        map->levels_.push_back({intField(entry, "level"), pointField(entry, "position")});
    }
    return map;
}

engine::Value MapModel::createDictionary() const {
    engine::ValueArray levels;
    for (const Level& l : levels_) {
        engine::ValueDict entry;
        entry.emplace("level", l.level);
        entry.emplace("position", pointValue(l.position));
        levels.emplace_back(std::move(entry));
    }
    engine::ValueDict d;
    d.emplace("id", id_);
    d.emplace("name", name_);
    d.emplace("description", description_);
    d.emplace("image", image_);
    d.emplace("imageselect", imageSelect_);
    d.emplace("background", background_);
    // Positions are rounded on the way out: 10.6 is written as 11 and reads back as 11.
    d.emplace("position", pointValue(pos_));
    d.emplace("namePos", pointValue(namePos_));
    d.emplace("friendPos", pointValue(friendPos_));
    d.emplace("levels", std::move(levels));
    return engine::Value(std::move(d));
}
