#pragma once
// PvPLayer: the battle lobby, the full screen of battle mode.
//
// CONTRACT: createScene() gives a scene holding one new lobby; create() the lobby alone.
// Node name "PvPLayer"; back "btn_back" (tag 1), ranking "sp_ranking_pvp" (2), rules
// "sp_rule" (3), history "sp_history" (4), honor board "sp_gem1" (5); rows "opponent_<i>",
// each with its challenge button "btn_challenge".

#include "engine/scene/Scene.h"
#include "widgets/BaseLayer.h"

class PvPLayer : public BaseLayer {
public:
    static constexpr int kTagBack = 1;
    static constexpr int kTagRanking = 2;
    static constexpr int kTagRules = 3;
    static constexpr int kTagHistory = 4;
    static constexpr int kTagHonor = 5;

    static engine::RefPtr<engine::Scene> createScene();
    static engine::RefPtr<PvPLayer> create();
    PvPLayer();
};
