#pragma once
// HistoryLayer: the player's past battles, newest as the service sends them: the opponent,
// the rank won or lost, how long ago, and whether the battle was won.
//
// CONTRACT: create() (which asks the service for the history), setDelegate(),
// showIn(parent, 99). Node name "HistoryLayer"; close button "btn_exit"; cells "history_<i>".

#include "screens/battle/HistoryLayerDelegate.h"
#include "widgets/ModalLayer.h"

class HistoryLayer : public ModalLayer {
public:
    static constexpr int kTagExit = 5;
    static constexpr float kCellHeight = 260.0f;

    // Null, with a log line, when the board picture is missing.
    static engine::RefPtr<HistoryLayer> create();
    HistoryLayer();
    // Not owned, may be null.
    void setDelegate(HistoryLayerDelegate* delegate) { delegate_ = delegate; }

private:
    HistoryLayerDelegate* delegate_ = nullptr;
};
