#pragma once
// HistoryLayer: the player's past battles, newest as the service sends them: the opponent,
// the rank won or lost, how long ago, and whether the battle was won.
//
// CONTRACT: create() (which asks the service for the history), setDelegate(),
// showIn(parent, 99). Node name "HistoryLayer"; close button "btn_exit"; cells "history_<i>".
//
// On creation the busy indicator turns and UserManager::getBattleHistory goes out; the answer
// ("k-notiffy-get-battle-history", the service's "log" array) replaces the rows, null or not
// an array by none. Each "log" entry becomes one row dictionary: "name" ("fight_name"),
// "image" ("fight_avatar"), "time" ("date_update", Unix seconds), "rank" (how far the rank
// moved: |"rank_from" - "rank_to"|, never negative) and "win" ("result"; 2 is a win). Numbers
// come as decimal text or JSON numbers, anything else reads 0; entries that are not objects are
// skipped.
//
// A cell holds "sp_avatar" (with the opponent's "avatar" picture), "name" (cut to 24
// characters), "rank_caption" ("Rank:"), "rank" ("+2" in yellow after a win, "-2" in blue after
// a loss), "time" ("Time: 1h5m ago", from the game clock) and "sp_you_win" or "sp_you_lose";
// every row but the last has "sp_line_shop" under it.

#include "screens/battle/BattleListDialog.h"
#include "screens/battle/HistoryLayerDelegate.h"

class HistoryLayer : public BattleListDialog {
public:
    static constexpr int kTagExit = BattleListDialog::kTagExit;
    static constexpr float kCellHeight = BattleListDialog::kCellHeight;
    // "result" of a battle the player won.
    static constexpr int kResultWon = 2;
    static constexpr int kNameLength = 24;
    static constexpr engine::Color4B kWonColor{255, 241, 90, 255};
    static constexpr engine::Color4B kLostColor{40, 120, 235, 255};

    // Null, with a log line, when the panel picture "bg_popup.png" is missing.
    static engine::RefPtr<HistoryLayer> create();
    HistoryLayer();
    // Not owned, may be null.
    void setDelegate(HistoryLayerDelegate* delegate) { delegate_ = delegate; }

    // The rows of a "log" array, as described above.
    static engine::ValueArray rowsFromLog(const engine::Value& log);

private:
    bool init();
    void fillRow(engine::Node* cell, const engine::Value& row, size_t idx) override;
    void didExit() override;

    HistoryLayerDelegate* delegate_ = nullptr;
};
