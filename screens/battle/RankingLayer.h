#pragma once
// RankingLayer: the rankings dialog: the web service's best players of the single mode, of
// battle mode or of the endless mode (time attack when opened from a time-attack round) on
// three tabs, the player's own score for that ranking, and a share button.
//
// CONTRACT: create(), setDelegate(), setGameMode(mode), showIn(parent, 99). Node name
// "RankingLayer"; close "btn_exit", share "sp_share", tabs "tab_single", "tab_battle",
// "tab_endless"; cells "ranking_<i>".
//
// Choosing a ranking shows the player's own stored score for it (battle keeps none on the
// device: its label stays empty until the service sends it), turns the busy indicator and asks
// the platform whether the device is online. Offline, an error popup says so. Online, the table
// is hidden, the user manager is asked for the ranking and the tab of the mode is marked (time
// attack shares the battle tab: it has none of its own). The answer fills the table and shows
// it again; an empty list keeps the rows shown before, a failed request shows an error popup
// and leaves the table hidden, so no rows of another ranking show under the marked tab. The
// busy indicator swallows every touch while it turns, so one request runs at a time.
//
// Share captures the screen into "image_1.png" in the writable folder and hands it to the
// platform's share sheet; close tells the delegate, then removes the dialog.
//
// A cell holds "medal" (places 1 to 3) or "place" (the others), "sp_avatar" with the "avatar"
// in it, "name" and "score"; the player's own row under the table "own_avatar" and the two
// labels. Until the first answer the single tab is marked.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "data/GameTypes.h"
#include "engine/base/Value.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/TableView.h"
#include "online/CheckNetwork.h"
#include "online/CheckNetworkDelegate.h"
#include "screens/battle/RankingLayerDelegate.h"
#include "widgets/LoadingSpinner.h"
#include "widgets/ModalLayer.h"
#include "widgets/PopupLayerDelegate.h"

class RankingLayer : public ModalLayer,
                     public engine::TableViewDataSource,
                     public engine::TableViewDelegate,
                     public PopupLayerDelegate,
                     public CheckNetworkDelegate {
public:
    static constexpr int kTagSingle = 1;
    static constexpr int kTagBattle = 2;
    static constexpr int kTagEndless = 3;
    static constexpr int kTagShare = 4;
    static constexpr int kTagClose = 5;
    // The picture child of every tab.
    static constexpr int kTagTabPicture = 1;
    // The error popups, shown in the dialog.
    static constexpr int kTagOfflinePopup = 10;
    static constexpr int kTagFailedPopup = 11;

    static constexpr float kCellHeight = 200.0f;
    // Where the medals (and the place numbers) stand in a row.
    static constexpr float kMedalX = 150.0f;
    static constexpr float kOwnAvatarX = 220.0f;
    // Characters of a name shown.
    static constexpr int kNameLength = 20;
    // The chosen tab stands at this share of the paper's height, the others this much lower.
    static constexpr float kTabChosenHeight = 0.94f;
    static constexpr float kTabDrop = 30.0f;
    // Its picture stands this much above the tab's centre, in the part over the paper.
    static constexpr float kTabPictureLift = 20.0f;
    // The picture the share button sends, in the writable folder.
    static constexpr const char* kShareFile = "image_1.png";
    static constexpr const char* kCellNamePrefix = "ranking_";

    // Null, with a log line, when the board picture is missing.
    static engine::RefPtr<RankingLayer> create();
    RankingLayer();
    ~RankingLayer() override;
    // Not owned, may be null.
    void setDelegate(RankingLayerDelegate* delegate) { delegate_ = delegate; }
    RankingLayerDelegate* getDelegate() const { return delegate_; }
    // Chooses the ranking shown and asks for it (after the network check).
    void setGameMode(kGameMode mode);
    kGameMode getGameMode() const { return mode_; }

    // Marks the tab of `tag` chosen (it cannot be pressed again) and the two others free.
    void setTabEnable(int tag);

    // Captures the next frame to kShareFile; afterCaptured follows on the main loop, unless the
    // dialog went first.
    void captureWithCallback();
    // On success, hands the picture at `path` to the platform's share sheet.
    void afterCaptured(bool succeeded, const std::string& path);

    const engine::ValueArray& getRows() const { return rows_; }
    engine::TableView* getTable() const { return table_.get(); }
    engine::Node* getPaper() const { return paper_.get(); }
    // Null when its tag is not a tab's.
    engine::ImageButton* getTab(int tag) const;
    LoadingSpinner* getSpinner() const { return spinner_.get(); }
    // Null when the font is missing.
    engine::Label* getOwnNameLabel() const { return ownName_.get(); }
    engine::Label* getOwnScoreLabel() const { return ownScore_.get(); }

    // --- the table
    engine::Size cellSizeForTable(engine::TableView*) override { return cellSize_; }
    engine::RefPtr<engine::TableViewCell> tableCellAtIndex(engine::TableView* table,
                                                           size_t idx) override;
    size_t numberOfCellsInTableView(engine::TableView*) override { return rows_.size(); }
    // The rows only show scores.
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

    // --- the error popups only tell; they ask nothing.
    void popupLayerDidExit(PopupLayer*) override {}
    void popupLayerDidOKClick(PopupLayer*) override {}

    // --- the network check
    void checkInternetDidChecked(bool connected) override;

private:
    bool init();
    void addTabs(float paperWidth);
    void addOwnRow(float y);
    void fillCell(engine::Node* cell, size_t idx);
    // The row values of a ranking answer: an array that is not empty replaces the rows.
    void showRows(const engine::Value& rows);
    void onRanking(const engine::Value& rows);
    void onBattleRanking(const engine::Value& ranking);
    void showError(const std::string& message, int tag);
    void tabPressed(int tag);
    void closePressed();

    RankingLayerDelegate* delegate_ = nullptr;
    kGameMode mode_ = kGameModeSingle;
    engine::ValueArray rows_;
    engine::Size cellSize_;
    engine::RefPtr<engine::Scale9Sprite> frame_;
    engine::RefPtr<engine::Node> paper_;
    engine::RefPtr<engine::TableView> table_;
    std::vector<engine::RefPtr<engine::ImageButton>> tabs_;
    engine::RefPtr<LoadingSpinner> spinner_;
    engine::RefPtr<engine::Label> ownName_;
    engine::RefPtr<engine::Label> ownScore_;
    CheckNetwork::Lease networkLease_;
    // A capture's answer looks here to know whether the dialog is still alive.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
