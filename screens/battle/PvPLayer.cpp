// STUB: replaced by the real lobby.
#include "screens/battle/PvPLayer.h"

PvPLayer::PvPLayer() = default;

engine::RefPtr<PvPLayer> PvPLayer::create() { return engine::makeRef<PvPLayer>(); }
engine::RefPtr<engine::Scene> PvPLayer::createScene() { return engine::Scene::create(); }
