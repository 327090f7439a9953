// STUB: replaced by the real dialog.
#include "screens/battle/BattleCompleteLayer.h"

BattleCompleteLayer::BattleCompleteLayer() : ModalLayer("BattleCompleteLayer", engine::Color4B(0, 0, 0, 200)) {}

engine::RefPtr<BattleCompleteLayer> BattleCompleteLayer::create() { return engine::makeRef<BattleCompleteLayer>(); }
void BattleCompleteLayer::setGameInfo(int, int, bool) {}
