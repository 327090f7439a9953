#pragma once
// AchievementLayer: the achievements dialog of the home menu. It lists every achievement of
// "AchievementModel.json" with the player's progress, lets the player take the reward of a
// completed one and shows which rewards were already taken.
//
// The list puts the rewards waiting first, then the achievements still in progress (or never
// touched), then those whose reward was taken, each group in file order. A waiting reward is
// taken with its row's "get" button: gems or support items go into the record, the achievement
// is marked taken (which saves and posts the change, so the home menu's badge follows), the
// record goes to the web service and the row moves to the end of the list. The list keeps its
// scroll place over that reload. The close button tells the delegate and removes the dialog.
//
// Node names: "btn_exit" (close, tag 5), the cells "achievement_0", "achievement_1", ... by
// display index, and in each row not yet taken the button "get_<achievement id>" (tagged with
// the id). A cell also holds "progress", "name", "description", "amount", "sp_warning",
// "sp_bold", "sp_finish" and "sp_line_shop" where its state shows them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/AchievementModel.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/ui/TableView.h"
#include "screens/progression/AchievementLayerDelegate.h"
#include "widgets/ModalLayer.h"
#include "widgets/PopupLayerDelegate.h"

class AchievementModelData;

class AchievementLayer : public ModalLayer,
                         public engine::TableViewDataSource,
                         public engine::TableViewDelegate,
                         public PopupLayerDelegate {
public:
    static constexpr int kTagExit = 5;
    static constexpr float kCellHeight = 260.0f;

    // Null, with a log line, when the frame picture "bg_popup.png" is missing. The caller sets
    // the delegate and adds the dialog at z-order 99 (showIn).
    static engine::RefPtr<AchievementLayer> create();
    AchievementLayer();
    // Not owned, may be null.
    void setDelegate(AchievementLayerDelegate* delegate) { delegate_ = delegate; }
    AchievementLayerDelegate* getDelegate() const { return delegate_; }

    // Refills the display order from the model store and the player record; the table is not
    // reloaded.
    void arrangeData();
    const std::vector<engine::RefPtr<AchievementModel>>& getOrderedAchievements() const {
        return orderedAchievements_;
    }
    engine::TableView* getTable() const { return table_.get(); }
    engine::Scale9Sprite* getFrame() const { return frame_.get(); }

    // --- the table
    engine::Size cellSizeForTable(engine::TableView*) override { return cellSize_; }
    engine::RefPtr<engine::TableViewCell> tableCellAtIndex(engine::TableView* table,
                                                           size_t idx) override;
    size_t numberOfCellsInTableView(engine::TableView*) override {
        return orderedAchievements_.size();
    }
    // Rewards are taken through the buttons, not by touching a row.
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

    // --- this dialog opens no popup of its own that needs an answer.
    void popupLayerDidExit(PopupLayer*) override {}
    void popupLayerDidOKClick(PopupLayer*) override {}

protected:
    AchievementLayerDelegate* delegate_ = nullptr;

private:
    bool init();
    void fillCell(engine::Node* cell, const AchievementModel& achievement,
                  const AchievementModelData* progress, bool last);
    void addReward(engine::Node* cell, const AchievementModel& achievement, bool waiting);
    // The "get" button: takes the reward of a completed achievement; anything else does
    // nothing.
    void onClickItem(int32_t achievementId);
    void onClickExit();

    std::vector<engine::RefPtr<AchievementModel>> orderedAchievements_;
    engine::RefPtr<engine::Scale9Sprite> frame_;
    engine::RefPtr<engine::TableView> table_;
    engine::Size cellSize_;
};
