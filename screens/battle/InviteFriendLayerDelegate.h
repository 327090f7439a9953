#pragma once
// InviteFriendLayerDelegate: the screen under the dialog hears when it has closed (after its pop-out,
// before it removes itself).

class InviteFriendLayer;

class InviteFriendLayerDelegate {
public:
    virtual ~InviteFriendLayerDelegate() = default;
    virtual void inviteFriendLayerDidExit(InviteFriendLayer* /*layer*/) {}
};
