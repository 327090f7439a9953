/*
 * Copies the content settings between a dictionary and a GameConfig, under the same five keys in
 * both directions; a key renamed in one function must be renamed in the other, or its setting is
 * lost on a round trip.
 */
#include "data/GameConfig.h"

#include "data/ModelFields.h"

using ModelFields::stringField;

engine::RefPtr<GameConfig> GameConfig::createFromDictionary(const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto config = engine::makeRef<GameConfig>();
    config->lifeDescription_ = stringField(dictionary, "life_description");
    config->adsAppKeyAndroid_ = stringField(dictionary, "ads_app_key_android");
    config->adsAppId_ = stringField(dictionary, "ads_app_android_id");
    config->adsAppKeyIos_ = stringField(dictionary, "ads_app_key_ios");
    // Only a real true turns ads on; "yes" or 1 is a mistake in the file, not consent.
    const engine::Value& show = dictionary["showAds"];
    // isBool() comes first so that asBool() is called only on a boolean.
    config->showAds_ = show.isBool() && show.asBool();
    return config;
}

engine::Value GameConfig::createDictionary() const {
    // Empty texts are written too, so the result has all five keys.
    engine::ValueDict d;
    d.emplace("life_description", lifeDescription_);
    d.emplace("ads_app_key_android", adsAppKeyAndroid_);
    d.emplace("ads_app_android_id", adsAppId_);
    d.emplace("ads_app_key_ios", adsAppKeyIos_);
    d.emplace("showAds", showAds_);
    return engine::Value(std::move(d));
}
