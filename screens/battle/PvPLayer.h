#pragma once
// PvPLayer: the battle lobby, the full screen of battle mode.
//
// CONTRACT: createScene() gives a scene holding one new lobby; create() the lobby alone.
// Node name "PvPLayer"; back "btn_back" (tag 1), ranking "sp_ranking_pvp" (2), rules
// "sp_rule" (3), history "sp_history" (4), honor board "sp_gem1" (5); rows "opponent_<i>",
// each with its challenge button "btn_challenge".
//
// It shows the battles left today, the gems, the player's battle rank, score and best, the
// opponents the battle service offers and the time to the service's daily reset. On entering
// it plays the menu music and checks the network; online, the busy indicator turns and the
// list is asked for. Offline, a popup says so (tag 592) and its OK checks again.
//
// A list answer fills the labels from its "me", "best" and "next" parts (parts left out leave
// what is shown), offers the rank reward of "reward" (popup tag 112, whose OK claims it) and
// replaces the rows by its "rank" entries; an empty "rank" keeps the rows shown. The countdown
// then runs every frame and asks for the list again, once, when it passes zero. Pulling the
// list down more than kPullDistance below where it rested when the list came asks again too.
//
// A challenge needs a battle left: then the item ring opens tagged with the row, and its OK
// asks the service to start the battle. A yes keeps the row's player as the battle opponent
// and opens the play screen in battle mode behind the loading curtain; a no says the player is
// busy. The ranking (battle tab), rules, history and honor board open over the lobby at
// z-order 99 with the lobby as their delegate; their buttons stay disabled while one is open.
// The back button, and cancel on any popup that has one, go to the home menu behind the
// curtain (the home-menu route, else the home menu itself).
//
// Node names besides the contract: the popups' buttons are PopupLayer's; a row holds
// "sp_avatar" (with the avatar picture in it), "name", "rank", "score", "btn_challenge" and,
// on every row but the last, "sp_line_shop".
//
// Everything it starts ends with it: the observers (Node::observe), the network-check lease,
// the per-frame countdown and its actions; the textures nothing uses any more are dropped when
// it goes. Main loop only.

#include <cstddef>
#include <string>
#include <vector>

#include "data/PvPUserModel.h"
#include "data/SealedNumber.h"
#include "engine/base/Value.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/TableView.h"
#include "online/CheckNetwork.h"
#include "online/CheckNetworkDelegate.h"
#include "screens/battle/HistoryLayerDelegate.h"
#include "screens/battle/HonorBoardLayerDelegate.h"
#include "screens/battle/RankingLayerDelegate.h"
#include "screens/battle/RuleLayerDelegate.h"
#include "screens/menus/ItemsLayerDelegate.h"
#include "widgets/BaseLayer.h"
#include "widgets/LoadingSpinner.h"
#include "widgets/PopupLayerDelegate.h"

class PopupLayer;

class PvPLayer : public BaseLayer,
                 public engine::TableViewDataSource,
                 public engine::TableViewDelegate,
                 public ItemsLayerDelegate,
                 public CheckNetworkDelegate,
                 public PopupLayerDelegate,
                 public RankingLayerDelegate,
                 public RuleLayerDelegate,
                 public HistoryLayerDelegate,
                 public HonorBoardLayerDelegate {
public:
    static constexpr int kTagBack = 1;
    static constexpr int kTagRanking = 2;
    static constexpr int kTagRules = 3;
    static constexpr int kTagHistory = 4;
    static constexpr int kTagHonor = 5;
    // Popups told apart in their answers.
    static constexpr int kTagRewardPopup = 112;
    static constexpr int kTagOfflinePopup = 592;
    static constexpr int kTagListFailedPopup = 593;

    static constexpr float kRowHeight = 200.0f;
    static constexpr int kNameLength = 24;
    // A pull of the list further than this below its resting place asks for the list again.
    static constexpr float kPullDistance = 200.0f;
    static constexpr float kPullBackSeconds = 0.2f;
    // The divisor of the masking offset of the battle count.
    static constexpr int kTurnsMaskDivisor = 2484;
    static constexpr float kRingDim = 200;
    static constexpr float kPulseScale = 1.4f;
    static constexpr float kPulseHalf = 0.25f;
    static constexpr const char* kMusic = "mfx_main_menu.m4a";
    static constexpr const char* kClickSound = "sfx_clickbutton.m4a";
    static constexpr const char* kRowNamePrefix = "opponent_";

    static engine::RefPtr<engine::Scene> createScene();
    static engine::RefPtr<PvPLayer> create();
    PvPLayer();
    ~PvPLayer() override;

    void onEnter() override;
    // The countdown to the daily reset, while it runs.
    void update(float dt) override;

    // The five buttons of the screen, by tag.
    void onClickItem(int tag);
    // A row's challenge button.
    void onClickPlayGame(int row);

    const std::vector<engine::RefPtr<PvPUserModel>>& getOpponents() const { return opponents_; }
    int getBattleTurns() const { return battleTurns_.get(); }
    const SealedNumber& getSealedBattleTurns() const { return battleTurns_; }
    float getResetSeconds() const { return resetSeconds_; }
    bool getIsListLoaded() const { return isListLoaded_; }
    engine::Vec2 getListTopOffset() const { return listTopOffset_; }
    int getSelectedIndex() const { return selectedIndex_; }
    engine::TableView* getTable() const { return table_.get(); }
    LoadingSpinner* getSpinner() const { return spinner_.get(); }
    // Null when the screen's button picture is missing.
    engine::ImageButton* getButton(int tag) const;
    // The labels; null when their font is missing.
    engine::Label* getTurnsLabel() const { return turnsLabel_.get(); }
    engine::Label* getGemLabel() const { return gemLabel_.get(); }
    engine::Label* getRankLabel() const { return rankLabel_.get(); }
    engine::Label* getScoreLabel() const { return scoreLabel_.get(); }
    engine::Label* getBestLabel() const { return bestLabel_.get(); }
    engine::Label* getCountdownLabel() const { return countdownLabel_.get(); }

    // "Reset: hh:mm:ss" of whole seconds.
    static std::string countdownText(float seconds);

    // --- the table
    engine::Size cellSizeForTable(engine::TableView*) override { return rowSize_; }
    engine::RefPtr<engine::TableViewCell> tableCellAtIndex(engine::TableView* table,
                                                           size_t idx) override;
    size_t numberOfCellsInTableView(engine::TableView*) override { return opponents_.size(); }
    // Rows are challenged through their buttons.
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}
    // Pull to refresh.
    void scrollViewDidScroll(engine::ScrollView* view) override;

    // --- answers of what the lobby opens
    void itemsLayerLayerDidOK(ItemsLayer* layer) override;
    void itemsLayerLayerDidExit(ItemsLayer*) override {}
    void checkInternetDidChecked(bool connected) override;
    void popupLayerDidOKClick(PopupLayer* popup) override;
    void popupLayerDidExit(PopupLayer* popup) override;
    void rankingLayerDidExit(RankingLayer*) override { setDialogButtonsEnabled(true); }
    void ruleLayerDidExit(RuleLayer*) override { setDialogButtonsEnabled(true); }
    void historyLayerDidExit(HistoryLayer*) override { setDialogButtonsEnabled(true); }
    void honorBoardLayerDidExit(HonorBoardLayer*) override { setDialogButtonsEnabled(true); }

private:
    bool init();
    void addBoards();
    void addPanel();
    void addPaperHeader(engine::Node* paper);
    void addList(engine::Node* paper);
    engine::RefPtr<engine::ImageButton> addButton(engine::Node* parent, const char* picture,
                                                  int tag, engine::Vec2 anchor, engine::Vec2 at);
    void fillRow(engine::Node* cell, const PvPUserModel& opponent, size_t idx);

    // The network check, answered here.
    void checkNetwork();
    // Busy indicator on, the list asked for; no pull refreshes until it has come.
    void requestList();
    void onListBattle(const engine::Value& list);
    void showOwnResult(const engine::Value& me);
    void offerReward(const engine::Value& reward);
    void onStartBattle(const engine::Value& started);
    void onRewardBattle(const engine::Value& claimed);
    void onNetworkChanged(const engine::Value& connected);
    void onGemChanged();
    void showPopup(const std::string& message, int tag, bool withCancel,
                   const std::string& title = "Notification");
    void showOfflinePopup();
    void openDialog(int tag);
    void setDialogButtonsEnabled(bool enabled);
    // Behind the curtain to the home menu; nothing while a curtain is up.
    void leaveForHome();

    engine::Size visibleSize_;
    engine::Vec2 visibleOrigin_;
    std::vector<engine::RefPtr<PvPUserModel>> opponents_;
    SealedNumber battleTurns_;
    float resetSeconds_ = 0;
    bool isListLoaded_ = false;
    engine::Vec2 listTopOffset_;
    int selectedIndex_ = -1;
    // The player a start request went out for, until its answer.
    engine::RefPtr<PvPUserModel> challenged_;

    engine::Size rowSize_;
    engine::RefPtr<engine::TableView> table_;
    engine::RefPtr<LoadingSpinner> spinner_;
    engine::RefPtr<engine::Label> turnsLabel_;
    engine::RefPtr<engine::Label> gemLabel_;
    engine::RefPtr<engine::Label> rankLabel_;
    engine::RefPtr<engine::Label> scoreLabel_;
    engine::RefPtr<engine::Label> bestLabel_;
    engine::RefPtr<engine::Label> countdownLabel_;
    std::vector<engine::RefPtr<engine::ImageButton>> buttons_;
    CheckNetwork::Lease networkLease_;
};
