// STUB: replaced by the real dialog.
#include "screens/battle/HistoryLayer.h"

HistoryLayer::HistoryLayer() : ModalLayer("HistoryLayer", engine::Color4B(0, 0, 0, 200)) {}

engine::RefPtr<HistoryLayer> HistoryLayer::create() { return engine::makeRef<HistoryLayer>(); }

