#pragma once
// BattleCompleteLayer: the battle's result over the play screen, once the battle service has
// taken the round's end: won or lost, the score counting up, the new battle rank. Its one
// button leads back to the battle lobby through the loading curtain.
//
// CONTRACT (kept by the screens that open it): create(), then setGameInfo(), then
// showIn(parent, 99). Node name "BattleCompleteLayer"; the OK button is "sp_ok".

#include "widgets/ModalLayer.h"

class BattleCompleteLayer : public ModalLayer {
public:
    static constexpr int kTagOK = 1;

    // Null, with a log line, when the board picture is missing.
    static engine::RefPtr<BattleCompleteLayer> create();
    BattleCompleteLayer();

    void setGameInfo(int score, int rank, bool won);
};
