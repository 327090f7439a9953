// STUB: replaced by the real dialog.
#include "screens/battle/InviteFriendLayer.h"

InviteFriendLayer::InviteFriendLayer() : ModalLayer("InviteFriendLayer", engine::Color4B(0, 0, 0, 200)) {}

engine::RefPtr<InviteFriendLayer> InviteFriendLayer::create() { return engine::makeRef<InviteFriendLayer>(); }

