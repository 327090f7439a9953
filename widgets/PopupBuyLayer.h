#pragma once
// PopupBuyLayer: the small dialog that confirms one purchase with gems: a number of one support
// item (with a quantity to raise and lower, never past 20 owned) or a row of lives. Prices are
// compared as the shop gives them (12.9 gems is more than 12) and charged as whole gems.
//
// The shop opens it for a row, the item ring and the play screen for a single item. A touch
// outside its board closes it without buying; the back key does nothing.
//
// A purchase goes through UserManager (the item or the lives, then the gems), is saved with the
// version bump and pushed to the web service, and then the dialog closes with
// popupBuyLayerDidOKClick. Too few gems: the total shows red and an item purchase is refused
// with the dialog left open. Owning 20 or more of the item disables plus, minus and buy, tinted
// grey. Node names: "btn_buy", "sp_plus", "sp_minute" (their pictures).

#include <string>

#include "engine/events/EventListener.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "widgets/ModalLayer.h"
#include "widgets/PopupBuyLayerDelegate.h"

class ShopItemsModel;

// What is bought.
enum kBuyType {
    kBuyTypeItem = 0,
    kBuyTypeLife = 1,
};

class PopupBuyLayer : public ModalLayer {
public:
    static constexpr int kTagPlus = 1;
    static constexpr int kTagMinus = 2;
    static constexpr int kTagBuy = 3;
    // The most of one support item a player holds.
    static constexpr int kMaxOwned = 20;
    // The prices and counts: yellow, or red when the gems do not cover the total.
    static constexpr engine::Color4B kPriceColor{255, 241, 90, 255};
    static constexpr engine::Color4B kTooDearColor{255, 0, 0, 255};
    // The tint of the buttons that cannot be used.
    static constexpr engine::Color3B kDisabledTint{128, 128, 128};

    // `row` is the shop row bought (its id: the item; its value: the starting quantity or the
    // lives; its price per unit); null gives null. `picture` names the item's picture frame.
    // `owned`: the count shown under "You have:". Also null, with a log line, when the board
    // picture "sp_puzzle_paper.png" is missing. The dialog is then added with showIn().
    static engine::RefPtr<PopupBuyLayer> createWithValue(kBuyType kind, ShopItemsModel* row,
                                                         const std::string& title,
                                                         const std::string& description,
                                                         const std::string& picture, int owned);
    PopupBuyLayer();
    ~PopupBuyLayer() override;

    // Not owned, may be null. It hears only from the dialog's own pop-out, which ends with the
    // dialog, so a delegate that is the dialog's parent screen is always alive.
    void setDelegate(PopupBuyLayerDelegate* delegate) { delegate_ = delegate; }
    PopupBuyLayerDelegate* getDelegate() const { return delegate_; }

    kBuyType getKind() const { return kind_; }
    ShopItemsModel* getRow() const { return row_.get(); }
    // Items: what a buy press takes (starts at the row's value, at most what still fits under
    // kMaxOwned); lives: always 1 row.
    int getQuantity() const { return quantity_; }
    int getOwned() const { return owned_; }
    // Gems a buy press charges: the quantity times the whole-number price.
    int getTotalCost() const;
    // Whether the player's gems cover quantity x the exact price.
    bool canAfford() const;

    // The parts, for the screens that place things by them. Labels are null when their font is
    // missing; plus, minus and the quantity exist for items only.
    engine::Scale9Sprite* getBoard() const { return board_.get(); }
    engine::Label* getTitleLabel() const { return title_.get(); }
    engine::Label* getOwnedLabel() const { return ownedLabel_.get(); }
    engine::Label* getQuantityLabel() const { return quantityLabel_.get(); }
    engine::Label* getTotalLabel() const { return totalLabel_.get(); }
    engine::ImageButton* getBuyButton() const { return buy_.get(); }
    engine::ImageButton* getPlusButton() const { return plus_.get(); }
    engine::ImageButton* getMinusButton() const { return minus_.get(); }

    void onEnter() override;

protected:
    kBuyType kind_ = kBuyTypeItem;
    engine::RefPtr<ShopItemsModel> row_;
    int quantity_ = 1;
    int owned_ = 0;
    PopupBuyLayerDelegate* delegate_ = nullptr;

private:
    bool init(const std::string& title, const std::string& description, const std::string& picture);
    void addQuantityPad();
    engine::RefPtr<engine::ImageButton> makeButton(engine::Node* parent, const std::string& picture,
                                                   int tag);
    void buttonPressed(int tag);
    void buy();
    void refreshTotal();
    bool touchBegan(const engine::Touch& touch);
    void touchIgnored(const engine::Touch&) {}

    engine::RefPtr<engine::Scale9Sprite> board_;
    engine::RefPtr<engine::Label> title_;
    engine::RefPtr<engine::Label> ownedLabel_;
    engine::RefPtr<engine::Label> quantityLabel_;
    engine::RefPtr<engine::Label> totalLabel_;
    engine::RefPtr<engine::ImageButton> buy_;
    engine::RefPtr<engine::ImageButton> plus_;
    engine::RefPtr<engine::ImageButton> minus_;
    // Hears every touch before the dialog's own swallowing listener, to close on one that
    // begins outside the board.
    engine::RefPtr<engine::EventListenerTouchOneByOne> outsideListener_;
};
