#pragma once
// InviteFriendLayer: the social friends who do not play yet, page by page; the player picks
// some and sends them an invitation.
//
// CONTRACT: create() (which asks for the first page), setDelegate(), showIn(parent, 99).
// Node name "InviteFriendLayer"; close "btn_exit" (tag 5), send "btn_send_invite" (tag 1);
// cells "friend_<i>".

#include "screens/battle/InviteFriendLayerDelegate.h"
#include "widgets/ModalLayer.h"

class InviteFriendLayer : public ModalLayer {
public:
    static constexpr int kTagSend = 1;
    static constexpr int kTagExit = 5;

    // Null, with a log line, when the board picture is missing.
    static engine::RefPtr<InviteFriendLayer> create();
    InviteFriendLayer();
    // Not owned, may be null.
    void setDelegate(InviteFriendLayerDelegate* delegate) { delegate_ = delegate; }

private:
    InviteFriendLayerDelegate* delegate_ = nullptr;
};
