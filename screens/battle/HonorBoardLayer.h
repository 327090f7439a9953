#pragma once
// HonorBoardLayer: the best battle players of the previous day, with their scores.
//
// CONTRACT: create() (which asks the service for the board), setDelegate(),
// showIn(parent, 99). Node name "HonorBoardLayer"; close button "btn_exit"; cells "honor_<i>".
//
// On creation the busy indicator turns and UserManager::getBattleHonor goes out. The answer
// ("k-notiffy-get-battle-honor") replaces the rows by its "rank" array of "score", "name" and
// "image" (entries that are not objects are skipped); an answer without "rank" keeps the rows.
// A null answer keeps them too and shows the single-button popup "Error!" / "Please try again
// later!" over the board.
//
// A cell holds the place: the medal "sp_gem1", "sp_gem2" or "sp_gem3" for the first three,
// else "place" ("4", "5", ...); then "sp_avatar" (with the player's "avatar" picture), "name"
// (cut to 20 characters) and "score" (with thousands separators); every row but the last has
// "sp_line_shop" under it.

#include "screens/battle/BattleListDialog.h"
#include "screens/battle/HonorBoardLayerDelegate.h"

class HonorBoardLayer : public BattleListDialog {
public:
    static constexpr int kTagExit = BattleListDialog::kTagExit;
    static constexpr float kCellHeight = BattleListDialog::kCellHeight;
    static constexpr int kNameLength = 20;
    static constexpr engine::Color4B kScoreColor{255, 241, 90, 255};

    // Null, with a log line, when the panel picture "bg_popup.png" is missing.
    static engine::RefPtr<HonorBoardLayer> create();
    HonorBoardLayer();
    // Not owned, may be null.
    void setDelegate(HonorBoardLayerDelegate* delegate) { delegate_ = delegate; }

private:
    bool init();
    void boardArrived(const engine::Value& board);
    void fillRow(engine::Node* cell, const engine::Value& row, size_t idx) override;
    void didExit() override;

    HonorBoardLayerDelegate* delegate_ = nullptr;
};
