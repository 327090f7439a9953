/*
 * Forwards connectivity reports from the native bridge to the notification center as a single
 * boolean, so observers do not handle the raw reply.
 */
#include "online/NetworkChangeReceiver.h"

#include "data/NotificationNames.h"
#include "engine/notify/NotificationCenter.h"
#include "online/BridgeReply.h"
#include "online/NativeBridge.h"

void NetworkChangeReceiver::start() {
    // The handler is static and tied to no object's lifetime, hence the null owner.
    NativeBridge::getInstance()->request("network", "setNetworkReciever", engine::Value(),
                                         &NetworkChangeReceiver::onReport, nullptr);
}

void NetworkChangeReceiver::onReport(const engine::Value& report) {
    if (!BridgeReply::isAnswer(report)) return;
    engine::NotificationCenter::getInstance()->postNotification(
        NotificationNames::kChangeNetworkConnection,
        engine::Value(BridgeReply::flag(report, "status")));
}
