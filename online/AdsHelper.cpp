/*
 * Turns each ad call into one bridge message carrying a small dictionary; only the banner setup
 * expects a reply, so only it takes a handler and an owner.
 */
#include "online/AdsHelper.h"

using engine::Value;
using engine::ValueDict;

void AdsHelper::showAdsBannerVisible(bool visible) {
    // The flag travels as text, not as a boolean.
    NativeBridge::getInstance()->send(
        "SetAdsBannerVisible", Value(ValueDict{{"visible", Value(visible ? "true" : "false")}}));
}

void AdsHelper::setupAds(NativeBridge::Handler handler, const BridgeOwner* screen,
                         const std::string& id) {
    NativeBridge::getInstance()->request("ads", "setupAds", Value(ValueDict{{"ID", Value(id)}}),
                                         std::move(handler), screen);
}

void AdsHelper::setupFANFullScreenAds(const std::string& id) {
    NativeBridge::getInstance()->send("setupFANFullScreenAds", Value(ValueDict{{"ID", Value(id)}}));
}
