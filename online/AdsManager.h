#pragma once
// AdsManager: the ad rules of the run and the count of result screens shown.
//
// The loading screen stores the web service's ad list here (one AdsModel per kind of screen,
// keyed by the decimal text of its time kind) and the app's version and build texts. Each
// result screen calls resultScreenShown(), which asks for a full-screen ad on every freq-th
// result screen of the run when the list has an ad for result screens. Created on first use;
// clearManager() destroys it. Main loop only.

#include <cstdint>
#include <map>
#include <string>

#include "data/AdsModel.h"
#include "engine/base/Ref.h"
#include "online/NativeBridge.h"

class AdsManager {
public:
    // The time kind of the ads on the round result screens.
    static constexpr int32_t kResultScreenTime = 3;

    static AdsManager* getInstance();
    static void clearManager();

    // Replaces an older model of the same time kind; null is ignored.
    void addAdsDict(AdsModel* ads);
    // Null when there is none of that kind.
    AdsModel* getAdsByTimeAppear(int32_t time) const;

    // Counts a result screen and, on every freq-th one, asks for the result-screen ad. A model
    // whose frequency is 0 or less asks for none.
    void resultScreenShown();
    int32_t getResultScreenCount() const { return resultScreenCount_; }

    // Drops what is pending in "playVideoAds" and asks for a rewarded video; `handler` gets the
    // reply (flags "error" and "skiped") unless `screen` has closed by then.
    void showVideoAdsReward(NativeBridge::Handler handler, const BridgeOwner* screen);

    const std::string& getVersion() const { return version_; }
    void setVersion(std::string version) { version_ = std::move(version); }
    const std::string& getBuild() const { return build_; }
    void setBuild(std::string build) { build_ = std::move(build); }

private:
    std::map<std::string, engine::RefPtr<AdsModel>> ads_;
    int32_t resultScreenCount_ = 0;
    std::string version_ = "1.0";
    std::string build_ = "1.0";
};
