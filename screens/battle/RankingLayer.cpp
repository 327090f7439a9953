// STUB: replaced by the real dialog.
#include "screens/battle/RankingLayer.h"

RankingLayer::RankingLayer() : ModalLayer("RankingLayer", engine::Color4B(0, 0, 0, 200)) {}

engine::RefPtr<RankingLayer> RankingLayer::create() { return engine::makeRef<RankingLayer>(); }
void RankingLayer::setGameMode(kGameMode) {}
