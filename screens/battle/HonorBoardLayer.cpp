// STUB: replaced by the real dialog.
#include "screens/battle/HonorBoardLayer.h"

HonorBoardLayer::HonorBoardLayer() : ModalLayer("HonorBoardLayer", engine::Color4B(0, 0, 0, 200)) {}

engine::RefPtr<HonorBoardLayer> HonorBoardLayer::create() { return engine::makeRef<HonorBoardLayer>(); }

