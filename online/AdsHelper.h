#pragma once
// AdsHelper: the bridge messages of the banner and the full-screen ads.
//
// The home menu sets up its banner once and hides it while dialogs are open; result screens
// ask for full-screen ads through AdsManager. Main loop only.

#include <string>

#include "online/NativeBridge.h"

class AdsHelper {
public:
    // "SetAdsBannerVisible", no reply.
    static void showAdsBannerVisible(bool visible);
    // "setupAds" in the group "ads"; `handler` gets the reply ("success") unless `screen`
    // has closed by then.
    static void setupAds(NativeBridge::Handler handler, const BridgeOwner* screen,
                         const std::string& id);
    // "setupFANFullScreenAds", no reply.
    static void setupFANFullScreenAds(const std::string& id);
};
