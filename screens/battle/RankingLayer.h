#pragma once
// RankingLayer: the rankings dialog: the web service's best players of the single mode, of
// battle mode or of the endless mode (time attack when opened from a time-attack round) on
// three tabs, the player's own score for that ranking, and a share button.
//
// CONTRACT: create(), setDelegate(), setGameMode(mode), showIn(parent, 99). Node name
// "RankingLayer"; close "btn_exit", share "sp_share", tabs "tab_single", "tab_battle",
// "tab_endless"; cells "ranking_<i>".

#include "data/GameTypes.h"
#include "screens/battle/RankingLayerDelegate.h"
#include "widgets/ModalLayer.h"

class RankingLayer : public ModalLayer {
public:
    static constexpr int kTagSingle = 1;
    static constexpr int kTagBattle = 2;
    static constexpr int kTagEndless = 3;
    static constexpr int kTagShare = 4;
    static constexpr int kTagClose = 5;

    // Null, with a log line, when the board picture is missing.
    static engine::RefPtr<RankingLayer> create();
    RankingLayer();
    // Not owned, may be null.
    void setDelegate(RankingLayerDelegate* delegate) { delegate_ = delegate; }
    // Chooses the ranking shown and asks for it (after the network check).
    void setGameMode(kGameMode mode);

private:
    RankingLayerDelegate* delegate_ = nullptr;
};
