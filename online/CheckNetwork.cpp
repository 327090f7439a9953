/*
 * Asks the platform about connectivity and passes the answer to whichever delegate is set when it
 * arrives. Leases are told apart by a counter that setDelegate() raises.
 */
#include "online/CheckNetwork.h"

#include "online/BridgeReply.h"
#include "online/NativeBridge.h"

namespace {
constexpr char kGroup[] = "checkNetwork";
constexpr char kMessage[] = "IsConnectionAvailable";
}  // namespace

CheckNetwork* CheckNetwork::getInstance() {
    // Kept for the run on purpose: its handler may still be registered when everything else
    // goes away.
    static CheckNetwork* instance = engine::makeRef<CheckNetwork>().detach();
    return instance;
}

CheckNetwork::Lease CheckNetwork::serve(CheckNetworkDelegate* delegate) {
    setDelegate(delegate);
    // Read after setDelegate(), so the lease carries the raised number.
    return Lease(serving_);
}

void CheckNetwork::Lease::release() {
    CheckNetwork* checker = getInstance();
    // If lease 1 ends after a second serve() made the counter 2, the numbers differ and the newer
    // delegate stays.
    if (serving_ != 0 && checker->serving_ == serving_) checker->setDelegate(nullptr);
    serving_ = 0;
}

void CheckNetwork::checkInternet() {
    // No owner is named, so no closing screen takes this handler along.
    NativeBridge::getInstance()->request(
        kGroup, kMessage, engine::Value(), [this](const engine::Value& reply) { onReply(reply); },
        nullptr);
}

void CheckNetwork::onReply(const engine::Value& reply) {
    if (!BridgeReply::isAnswer(reply)) return;
    const bool connected = BridgeReply::flag(reply, "status");
    if (delegate_) delegate_->checkInternetDidChecked(connected);
}
