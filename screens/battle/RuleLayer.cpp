// STUB: replaced by the real dialog.
#include "screens/battle/RuleLayer.h"

RuleLayer::RuleLayer() : ModalLayer("RuleLayer", engine::Color4B(0, 0, 0, 200)) {}

engine::RefPtr<RuleLayer> RuleLayer::create() { return engine::makeRef<RuleLayer>(); }

