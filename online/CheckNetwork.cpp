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
    delegate_ = delegate;
    return Lease(delegate);
}

void CheckNetwork::Lease::release() {
    CheckNetwork* checker = getInstance();
    if (delegate_ && checker->getDelegate() == delegate_) checker->setDelegate(nullptr);
    delegate_ = nullptr;
}

void CheckNetwork::checkInternet() {
    NativeBridge::getInstance()->request(
        kGroup, kMessage, engine::Value(), [this](const engine::Value& reply) { onReply(reply); },
        nullptr);
}

void CheckNetwork::onReply(const engine::Value& reply) {
    if (!BridgeReply::isAnswer(reply)) return;
    const bool connected = BridgeReply::flag(reply, "status");
    if (delegate_) delegate_->checkInternetDidChecked(connected);
}
