#pragma once
// ShopLayer: where gems are spent: support items and lives bought through the buy dialog, and
// one gem earned by watching a rewarded video. A modal screen over the screen that opens it,
// with the player's lives and gems at the top.
//
// Two tabs fill one table from the shop model: its item offers or its life offers. A row's buy
// button opens PopupBuyLayer when the player's gems cover the exact price (prices show red
// otherwise). The counters follow the life and gem notifications; a gem change also redraws
// the list, which keeps its place, while pressing a tab starts the new list at the top. The
// free-gem button pauses the sound and asks for a rewarded video; the reply (which only arrives
// while the shop is open) gives a gem and a popup, a notice, or nothing, and the sound comes
// back. The exit button tells the delegate and removes the shop.
//
// Node names: "btn_long_small" (free gem), "tab_items", "tab_life", "btn_exit", and the rows'
// buy buttons "buy_0", "buy_1", ... by row index.

#include <cstddef>
#include <string>
#include <vector>

#include "data/GameTypes.h"
#include "data/ShopItemsModel.h"
#include "engine/base/Value.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/TableView.h"
#include "online/BridgeOwner.h"
#include "screens/menus/ShopLayerDelegate.h"
#include "widgets/ModalLayer.h"
#include "widgets/PopupBuyLayerDelegate.h"
#include "widgets/PopupLayerDelegate.h"

// The shop's tabs.
enum kShopTab {
    kShopTabItems = 1,
    kShopTabLives = 3,
};

class ShopLayer : public ModalLayer,
                  public engine::TableViewDataSource,
                  public engine::TableViewDelegate,
                  public PopupLayerDelegate,
                  public PopupBuyLayerDelegate {
public:
    static constexpr int kTagFreeGem = 6;
    static constexpr int kTagExit = 5;
    // The popups of the video reply.
    static constexpr int kTagVideoPopup = 11;
    static constexpr float kCellHeight = 260.0f;

    // Null, with a log line, when the board picture "bg_popup.png" is missing. The caller then
    // selects a tab, sets the delegate and adds the shop at z-order 99 (showIn).
    static engine::RefPtr<ShopLayer> create();
    ShopLayer();
    // A video still awaited when the shop goes gives the sound back.
    ~ShopLayer() override;

    // Fills the table with the tab's rows and redraws the tabs. The table goes to the offset
    // saved by the last buy press; with none saved (a new shop, a tab pressed), to its top.
    void setShopTab(kShopTab tab);
    kShopTab getShopTab() const { return tab_; }
    // Redraws the tab buttons: `tab` raised and disabled (its disabled look is "tab_on.png")
    // with its on-state icon, the other 30 lower, enabled, with its off-state icon.
    void setTabEnable(int tab);
    // Not owned, may be null.
    void setDelegate(ShopLayerDelegate* delegate) { delegate_ = delegate; }
    ShopLayerDelegate* getDelegate() const { return delegate_; }

    // The rows the table shows.
    const std::vector<engine::RefPtr<ShopItemsModel>>& getRows() const { return rows_; }
    engine::TableView* getTable() const { return table_.get(); }
    engine::Scale9Sprite* getBoard() const { return board_.get(); }
    // Null when the font is missing.
    engine::Label* getLifeLabel() const { return lifeLabel_.get(); }
    engine::Label* getGemLabel() const { return gemLabel_.get(); }
    // Null for a tab that is neither of kShopTab.
    engine::ImageButton* getTabButton(int tab) const;

    // --- the table
    engine::Size cellSizeForTable(engine::TableView*) override { return cellSize_; }
    engine::RefPtr<engine::TableViewCell> tableCellAtIndex(engine::TableView* table,
                                                           size_t idx) override;
    size_t numberOfCellsInTableView(engine::TableView*) override { return rows_.size(); }
    // Rows are bought through their buttons, not by touching them.
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

    // --- the dialogs the shop opens have nothing to tell it: the gem notification of a purchase
    // refreshes the list.
    void popupLayerDidExit(PopupLayer*) override {}
    void popupLayerDidOKClick(PopupLayer*) override {}
    void popupBuyLayerDidExit(PopupBuyLayer*) override {}
    void popupBuyLayerDidOKClick(PopupBuyLayer*) override {}

protected:
    kShopTab tab_ = kShopTabItems;
    ShopLayerDelegate* delegate_ = nullptr;

private:
    bool init();
    void addCounters(float w, float h);
    void addTabs();
    engine::RefPtr<engine::ImageButton> makeButton(engine::Node* parent, const std::string& picture,
                                                   int tag, const std::string& name);
    void fillItemRow(engine::Node* box, const ShopItemsModel& row) const;
    void fillLifeRow(engine::Node* box, const ShopItemsModel& row) const;
    void addPrice(engine::Node* box, size_t idx, const ShopItemsModel& row);
    // Where the price pad and the buy button begin, in a row.
    float priceColumnLeft() const;
    void tabPressed(int tab);
    void buyPressed(size_t idx);
    void freeGemPressed();
    void onVideoReply(const engine::Value& reply);
    void showVideoPopup(const std::string& title, const std::string& message);
    void exitPressed();
    void showLives(bool withPulse);
    void showGems(bool withPulse);

    std::vector<engine::RefPtr<ShopItemsModel>> rows_;
    std::vector<engine::RefPtr<engine::ImageButton>> tabs_;
    engine::RefPtr<engine::Scale9Sprite> board_;
    engine::RefPtr<engine::Scale9Sprite> paper_;
    engine::RefPtr<engine::TableView> table_;
    engine::RefPtr<engine::Label> lifeLabel_;
    engine::RefPtr<engine::Label> gemLabel_;
    // (0, 0): none saved.
    engine::Vec2 savedOffset_;
    engine::Size cellSize_;
    bool awaitingVideo_ = false;
    // Last: the video's reply handler goes before anything it touches.
    BridgeOwner bridgeOwner_;
};
