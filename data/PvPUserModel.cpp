/*
 * Reads a battle player from a dictionary and writes the same keys back as text. Points and
 * ranking pass through the sealing setters and getters, so the dictionary carries plain decimals.
 * The constructor hands the offset of the points on to the ranking, which works only while point_
 * is declared before rank_ in the class.
 */
#include "data/PvPUserModel.h"

#include "data/MaskingOffset.h"
#include "data/ModelFields.h"

using ModelFields::decimalField;
using ModelFields::textField;

namespace {
constexpr int32_t kOffsetDivisor = 2144;
}  // namespace

// One offset for both numbers, drawn when the player object is made.
PvPUserModel::PvPUserModel()
    : point_(MaskingOffset::fromClock(kOffsetDivisor)), rank_(point_.offset()) {}

engine::RefPtr<PvPUserModel> PvPUserModel::createFromDictionary(const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto user = engine::makeRef<PvPUserModel>();
    user->userID_ = textField(dictionary, "userid");
    user->name_ = textField(dictionary, "name");
    user->avatar_ = textField(dictionary, "avatar");
    user->pushID_ = textField(dictionary, "push_id");
    user->getPush_ = decimalField(dictionary, "get_push");
    user->setScore(decimalField(dictionary, "point"));
    user->setRanking(decimalField(dictionary, "rank"));
    return user;
}

engine::Value PvPUserModel::createDictionary() const {
    engine::ValueDict d;
    d.emplace("userid", userID_);
    d.emplace("name", name_);
    d.emplace("avatar", avatar_);
    d.emplace("push_id", pushID_);
    // Numbers go out as text, the form they arrive in: 15 becomes "15".
    d.emplace("get_push", std::to_string(getPush_));
    d.emplace("point", std::to_string(getScore()));
    d.emplace("rank", std::to_string(getRanking()));
    return engine::Value(std::move(d));
}
