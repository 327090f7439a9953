#pragma once
// ItemsLayer: the dialog before a round where the player picks up to four support items (the
// jewels) to take into it. The ten items stand on a ring on the paper, each with the number
// the player owns and a tick when it is chosen.
//
// A quick tap on an owned item toggles it in the player record's chosen list (in the order of
// choosing, at most four; a fifth tap on another item is ignored). A tap on an item the player
// has none of opens the buy dialog for it instead, even when it is still on the chosen list.
// Holding an item for a quarter of a second shows its description above it, and lifting the
// finger then chooses nothing. The owned counts follow the item notification, so a purchase
// from the buy dialog or the shop shows at once; a purchase never chooses the item.
//
// OK saves the record on the device, so the choice is there after a restart, and answers the
// delegate; the exit button only answers. Neither takes a life: the opener decides. The opener
// tags the dialog with the play mode and shows it at z-order 99 (10 in the tutorial).

#include <map>

#include "engine/sprite/Scale9Sprite.h"
#include "engine/ui/ImageButton.h"
#include "screens/menus/ItemsLayerDelegate.h"
#include "screens/menus/ShopLayerDelegate.h"
#include "widgets/ModalLayer.h"
#include "widgets/PopupBuyLayerDelegate.h"

class ItemsModel;

class ItemsLayer : public ModalLayer, public ShopLayerDelegate, public PopupBuyLayerDelegate {
public:
    // The dialog's buttons, children of the board (exit, OK) and of the paper (shop).
    static constexpr int kTagExit = 1;
    static constexpr int kTagOK = 2;
    static constexpr int kTagShop = 3;
    // Inside an item button (whose own tag is the item id): the tick and the owned count.
    static constexpr int kTagTick = 21;
    static constexpr int kTagCount = 22;
    // Items 1 to kItemCount of the items model stand on the ring.
    static constexpr int kItemCount = 10;
    // A press this long or longer is a hold: it shows the description and chooses nothing.
    static constexpr float kHoldSeconds = 0.25f;
    // The description bubble, a child of the paper, and the schedule that shows it.
    static constexpr const char* kInfoName = "bgInfo";
    static constexpr const char* kKeyShowInfo = "kKeyShowInfo";
    // Scripted runs press the buttons by their pictures' names.
    static constexpr const char* kNameExit = "btn_exit";
    static constexpr const char* kNameOK = "sp_ok";
    static constexpr const char* kNameShop = "btn_buy";

    // `dim` is the backdrop's opacity, 0 to 255 (the home menu uses 200, the tutorial 0);
    // outside values are held to that range. Null, with a log line, when the board or the
    // exit or OK picture is missing: a dialog that cannot be left would lock the screen.
    static engine::RefPtr<ItemsLayer> create(float dim);
    ItemsLayer();

    // Not owned, may be null (the dialog still closes).
    void setDelegate(ItemsLayerDelegate* delegate) { delegate_ = delegate; }
    ItemsLayerDelegate* getDelegate() const { return delegate_; }

    engine::Scale9Sprite* getBoard() const { return board_.get(); }
    engine::Scale9Sprite* getPaper() const { return paper_.get(); }
    // The ring's button of that item; null when the item or its picture is missing.
    engine::ImageButton* getItemButton(int itemId) const;

    // The hold timer runs every frame while the dialog is on stage.
    void update(float dt) override;

    // The buy dialog and the shop report through the item notification; nothing to do here.
    void popupBuyLayerDidExit(PopupBuyLayer*) override {}
    void popupBuyLayerDidOKClick(PopupBuyLayer*) override {}

private:
    bool init(float dim);
    void addItemButton(const ItemsModel& item, int n);
    engine::RefPtr<engine::ImageButton> makeButton(const char* picture, int tag, const char* name);
    void buttonPressed(int tag);

    void itemPressBegan(int itemId);
    // `lifted`: the finger lifted on the button (a tap or a hold), not a cancelled press.
    void itemPressEnded(int itemId, bool lifted);
    void itemTapped(int itemId);
    void toggleChosen(int itemId);
    void openBuyDialog(int itemId);
    void showInfo(int itemId);
    void hideInfo();
    void refreshCount(int itemId);

    ItemsLayerDelegate* delegate_ = nullptr;
    engine::RefPtr<engine::Scale9Sprite> board_;
    engine::RefPtr<engine::Scale9Sprite> paper_;
    // By item id. Kept apart from the paper's tags, which the shop button shares with item 3.
    std::map<int, engine::RefPtr<engine::ImageButton>> itemButtons_;
    float holdSeconds_ = 0;
    bool infoShown_ = false;
};
