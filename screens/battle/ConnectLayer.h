#pragma once
// ConnectLayer: asks a guest to log in with the social network (or to go on as a guest) and
// reports the outcome; created "expired" it tells a player whose stored login was rejected to
// log in again.
//
// CONTRACT: create(expired), setDelegate(), showIn(parent, 99). Node name "ConnectLayer";
// buttons "facebook-login-blue" (login, tag 2) and "btn_green" (play as guest, tag 1).

#include "screens/battle/ConnectLayerDelegate.h"
#include "widgets/ModalLayer.h"

class ConnectLayer : public ModalLayer {
public:
    static constexpr int kTagGuest = 1;
    static constexpr int kTagLogin = 2;

    // Null, with a log line, when the paper picture is missing.
    static engine::RefPtr<ConnectLayer> create(bool expired);
    ConnectLayer();
    // Not owned, may be null.
    void setDelegate(ConnectLayerDelegate* delegate) { delegate_ = delegate; }

private:
    ConnectLayerDelegate* delegate_ = nullptr;
};
