/*
 * Stores ad models by time kind and counts result screens; when one is due, the stored model's ID
 * goes out through AdsHelper.
 */
#include "online/AdsManager.h"

#include <memory>

#include "online/AdsHelper.h"

namespace {
std::unique_ptr<AdsManager> g_adsManager;
}

AdsManager* AdsManager::getInstance() {
    if (!g_adsManager) g_adsManager = std::make_unique<AdsManager>();
    return g_adsManager.get();
}

void AdsManager::clearManager() {
    // The count and the stored models go too; the next getInstance() starts empty.
    g_adsManager.reset();
}

void AdsManager::addAdsDict(AdsModel* ads) {
    if (!ads) return;
    ads_[std::to_string(ads->getTime())] = engine::RefPtr<AdsModel>(ads);
}

AdsModel* AdsManager::getAdsByTimeAppear(int32_t time) const {
    auto it = ads_.find(std::to_string(time));
    return it == ads_.end() ? nullptr : it->second.get();
}

void AdsManager::resultScreenShown() {
    ++resultScreenCount_;
    AdsModel* ads = getAdsByTimeAppear(kResultScreenTime);
    // Also keeps the modulo below from dividing by zero.
    if (!ads || ads->getFreq() <= 0) return;
    // With a frequency of 3, screens 3, 6 and 9 ask; screens shown before a model was stored count
    // too.
    if (resultScreenCount_ % ads->getFreq() == 0) AdsHelper::setupFANFullScreenAds(ads->getID());
}

void AdsManager::showVideoAdsReward(NativeBridge::Handler handler, const BridgeOwner* screen) {
    NativeBridge::getInstance()->request("playVideoAds", "playVideoReward", engine::Value(),
                                         std::move(handler), screen);
}
