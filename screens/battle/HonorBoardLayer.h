#pragma once
// HonorBoardLayer: the best battle players of the previous day, with their scores.
//
// CONTRACT: create() (which asks the service for the board), setDelegate(),
// showIn(parent, 99). Node name "HonorBoardLayer"; close button "btn_exit"; cells "honor_<i>".

#include "screens/battle/HonorBoardLayerDelegate.h"
#include "widgets/ModalLayer.h"

class HonorBoardLayer : public ModalLayer {
public:
    static constexpr int kTagExit = 5;
    static constexpr float kCellHeight = 260.0f;

    // Null, with a log line, when the board picture is missing.
    static engine::RefPtr<HonorBoardLayer> create();
    HonorBoardLayer();
    // Not owned, may be null.
    void setDelegate(HonorBoardLayerDelegate* delegate) { delegate_ = delegate; }

private:
    HonorBoardLayerDelegate* delegate_ = nullptr;
};
