#pragma once
// GameConfig: the game's settings that ship as content ("GameConfig.json"): the text of the
// dialog that sells lives and the ad settings handed to the platform side.
//
// Missing texts stay empty and a missing "showAds" means no ads. When the file gives no ad
// keys, the ads code falls back to the identifiers of the build; this model does not.

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class GameConfig : public engine::Ref {
public:
    // The root object of "GameConfig.json"; null when `dictionary` is not a dictionary.
    static engine::RefPtr<GameConfig> createFromDictionary(const engine::Value& dictionary);
    engine::Value createDictionary() const;

    ~GameConfig() override = default;

    virtual const std::string& getLife_description() const { return lifeDescription_; }
    virtual const std::string& getAds_app_key_android() const { return adsAppKeyAndroid_; }
    virtual const std::string& getAds_app_key_ios() const { return adsAppKeyIos_; }
    // The ad unit id of the home menu's banner ("ads_app_android_id").
    virtual const std::string& getAds_app_id() const { return adsAppId_; }
    virtual bool getShowAds() const { return showAds_; }

    void setLife_description(std::string text) { lifeDescription_ = std::move(text); }
    void setAds_app_key_android(std::string key) { adsAppKeyAndroid_ = std::move(key); }
    void setAds_app_key_ios(std::string key) { adsAppKeyIos_ = std::move(key); }
    void setAds_app_id(std::string id) { adsAppId_ = std::move(id); }
    void setShowAds(bool show) { showAds_ = show; }

private:
    std::string lifeDescription_;
    std::string adsAppKeyAndroid_;
    std::string adsAppId_;
    std::string adsAppKeyIos_;
    bool showAds_ = false;
};
