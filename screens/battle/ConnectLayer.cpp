// STUB: replaced by the real dialog.
#include "screens/battle/ConnectLayer.h"

ConnectLayer::ConnectLayer() : ModalLayer("ConnectLayer", engine::Color4B(0, 0, 0, 200)) {}

engine::RefPtr<ConnectLayer> ConnectLayer::create(bool) { return engine::makeRef<ConnectLayer>(); }
