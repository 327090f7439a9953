/*
 * Converts one ad entry between the service's text form and typed fields.
 */
#include "data/AdsModel.h"

#include "data/ModelFields.h"

using ModelFields::decimalField;
using ModelFields::textField;

engine::RefPtr<AdsModel> AdsModel::createFromDictionary(const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto ad = engine::makeRef<AdsModel>();
    ad->id_ = textField(dictionary, "id");
    ad->name_ = textField(dictionary, "name");
    ad->freq_ = decimalField(dictionary, "freq");
    ad->pos_ = decimalField(dictionary, "pos");
    ad->time_ = decimalField(dictionary, "time");
    ad->kind_ = decimalField(dictionary, "kind");
    return ad;
}

engine::Value AdsModel::createDictionary() const {
    engine::ValueDict d;
    d.emplace("id", id_);
    d.emplace("name", name_);
    // Numbers are written from their parsed value, not from the text that came in: a missing
    // "freq" was read as 0 and goes out as "0". All four must stay text to match the service's
    // form.
    d.emplace("freq", std::to_string(freq_));
    d.emplace("pos", std::to_string(pos_));
    d.emplace("time", std::to_string(time_));
    d.emplace("kind", std::to_string(kind_));
    return engine::Value(std::move(d));
}
