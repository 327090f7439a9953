/*
 * Builds the ring of support items and turns presses on it into changes of the player record. init
 * lays out the board and one button per item; a press then runs from itemPressBegan to
 * itemPressEnded, which tells a tap from a hold by the frame-counted holdSeconds_ and the
 * infoShown_ flag. A tap goes on to toggleChosen or openBuyDialog, depending on the owned count.
 * The record holds the choice and the counts, so the ticks and numbers on the buttons are only a
 * picture of it and must be changed along with it.
 */
#include "screens/menus/ItemsLayer.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "data/ItemsModel.h"
#include "data/ModelManager.h"
#include "data/NotificationNames.h"
#include "data/ShopModel.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "online/UserManager.h"
#include "screens/menus/ShopLayer.h"
#include "widgets/Pictures.h"
#include "widgets/PopupBuyLayer.h"

using namespace engine;

namespace {
constexpr ModalLayer::PopTimings kPop{0.01f, 0.1f, 0.05f};
constexpr const char* kFont = "Charcuterie_Flared.ttf";
constexpr Color4B kTextColor(81, 23, 0, 255);
constexpr Color4B kShopOutline(60, 30, 30, 255);
constexpr Color3B kMagicTint(60, 30, 30);
constexpr const char* kTickPicture = "sp_finish.png";
// The tick is smaller on the items chosen before the dialog opened than on those chosen in it.
constexpr float kTickScaleOnOpen = 0.6f;
constexpr float kTickScaleChosen = 1.0f;
constexpr int kTickZ = 2;
constexpr float kInfoWidth = 500, kInfoHeight = 300;
constexpr float kInfoGap = 30;
constexpr int kInfoZ = 100;

// Read afresh on each use instead of being kept in a member. The record has to exist before the
// dialog is created, because init already reads counts and choices from it.
UserDataModel& record() {
    return *UserManager::getInstance()->getUserDataModel();
}

// An item without an entry in the record counts as 0, so a tap on it leads to the buy dialog.
int ownedCount(int itemId) {
    const ItemModeData* data = record().getItemModelData(itemId);
    return data ? data->getValue() : 0;
}

// The range is tested before the cast, since converting an out-of-range float to uint8_t is
// undefined. The fraction is dropped: 199.9 gives 199, 300 gives 255 and -5 gives 0.
uint8_t opacityOf(float dim) {
    if (!(dim > 0)) return 0;  // NaN too
    if (dim >= 255) return 255;
    return static_cast<uint8_t>(dim);
}

// Does not look for a tick that is already there; the caller must make sure of that. Without the
// picture the item is still chosen, just unmarked.
void addTick(Node* button, float scale) {
    auto tick = pictures::sprite(kTickPicture);
    if (!tick) return;
    const Size s = button->getContentSize();
    tick->setPosition(Vec2(s.width / 2, s.height / 2));
    tick->setScale(scale);
    button->addChild(tick, kTickZ, ItemsLayer::kTagTick);
}
}  // namespace

RefPtr<ItemsLayer> ItemsLayer::create(float dim) {
    auto layer = makeRef<ItemsLayer>();
    if (!layer->init(dim)) return nullptr;
    return layer;
}

// The back key takes the same path as the exit button, so it gives the same sound, pop-out and
// delegate answer. The backdrop starts fully transparent and gets its opacity in init.
ItemsLayer::ItemsLayer() : ModalLayer("ItemsLayer", Color4B(0, 0, 0, 0)) {
    closesOnBack([this] { buttonPressed(kTagExit); });
}

bool ItemsLayer::init(float dim) {
    setOpacity(opacityOf(dim));
    const Size visible = Director::getInstance()->getVisibleSize();

    board_ = pictures::panel("bg_popup.png");
    // The frames are looked up before anything is added, so a failed init leaves no half-built
    // dialog and the null checks on exit and OK further down are not expected to fire.
    if (!board_ || !pictures::frame("btn_exit.png") || !pictures::frame("btn_short_button.png")) {
        std::fprintf(stderr,
                     "tarnwick: the item dialog pictures bg_popup.png, btn_exit.png or "
                     "btn_short_button.png are missing\n");
        return false;
    }
    const float bw = board_->getContentSize().width, bh = 0.5f * visible.height;
    board_->setPreferredSize(Size(bw, bh));
    board_->setPosition(Vec2(visible.width / 2, visible.height / 2));
    addChild(board_);

    // Without the paper the ring still needs a frame to stand in.
    paper_ = pictures::panel("sp_papersmall.png");
    if (!paper_) paper_ = makeRef<Scale9Sprite>();
    // Both sizes follow the board: with a visible height of 1920 the board is 960 high and the
    // paper 860.
    const float pw = 0.93f * bw, ph = bh - 100;
    paper_->setPreferredSize(Size(pw, ph));
    paper_->setPosition(Vec2(bw / 2, 0.48f * bh));
    board_->addChild(paper_);

    if (auto title = Label::createWithTTF("Select 4 Jewels to support", kFont, 52, Size(0, 0),
                                          TextHAlignment::Center)) {
        title->setTextColor(kTextColor);
        title->setAnchorPoint(Vec2(0.5f, 1));
        title->setPosition(Vec2(pw / 2, 0.97f * ph));
        paper_->addChild(title);
    }

    if (auto exit = makeButton("btn_exit.png", kTagExit, kNameExit)) {
        exit->setPosition(Vec2(bw - 10, bh - 10));
        board_->addChild(exit, 3);
    }
    if (auto ok = makeButton("btn_short_button.png", kTagOK, kNameOK)) {
        ok->setTitleNode(pictures::sprite("sp_ok.png"));
        ok->setPosition(Vec2(bw / 2, 0));
        board_->addChild(ok, 3);
    }

    if (auto magic = pictures::sprite("sp_magic.png")) {
        magic->setColor(kMagicTint);
        magic->setPosition(Vec2(pw / 2, ph / 2));
        const float w = magic->getContentSize().width;
        // Scales the picture to 80% of the paper's width whatever its own size: on a paper 500
        // wide, a picture 200 wide gets 400 / 200 = 2. The test keeps an empty picture from
        // dividing by zero.
        if (w > 0) magic->setScale(0.8f * pw / w);
        paper_->addChild(magic);
    }

    if (auto shop = makeButton("btn_buy.png", kTagShop, kNameShop)) {
        shop->setPosition(Vec2(0.82f * pw, 0.1f * ph));
        if (auto caption = Label::createWithTTF("Shop", kFont, 48)) {
            caption->enableOutline(kShopOutline, 1);
            const Size s = shop->getContentSize();
            caption->setPosition(Vec2(s.width / 2, 0.55f * s.height));
            shop->addChild(caption, 1);
        }
        paper_->addChild(shop);
    }

    ModelManager* models = ModelManager::getInstance();
    for (int n = 1; n <= kItemCount; ++n) {
        // A missing item leaves a gap on the ring, because the place comes from n and not from a
        // count of the buttons made so far.
        if (auto item = models->getItemsModel(n)) addItemButton(*item, n);
    }

    // The notice carries the id of the item whose count changed; a value that is not a number is
    // ignored. Only the number on the button is redrawn, never the tick.
    observe(NotificationNames::kChangeUserItem, [this](const Value& id) {
        if (id.isNumber()) refreshCount(id.asInt());
    });
    scheduleUpdate();
    popIn(board_.get(), kPop);
    return true;
}

void ItemsLayer::addItemButton(const ItemsModel& item, int n) {
    const std::string& picture = item.getImage();
    auto button = ImageButton::create(picture, "", picture, pictures::sourceOf(picture));
    if (!button) {
        std::fprintf(stderr, "tarnwick: the picture %s of item %d is missing\n", picture.c_str(),
                     item.getID());
        return;
    }
    const int id = item.getID();
    // The name is the picture's file name up to the last dot. Without a dot rfind returns npos,
    // and substr then keeps the whole string.
    const std::string name = picture.substr(0, picture.rfind('.'));
    button->setName(name);
    button->setTag(id);

    // Item 1 on the right, then counter-clockwise in tenths of a turn.
    const Size paper = paper_->getContentSize();
    const float r = 0.3f * paper.width;
    // Item 1 gives 0 degrees, item 2 gives 36 and item 6 gives 180, the left end. On a paper 600
    // wide the radius is 180, so item 6 stands at x = 300 - 180 = 120.
    const float a = static_cast<float>(36 * n - 36) * std::numbers::pi_v<float> / 180.0f;
    button->setPosition(
        Vec2(paper.width / 2 + r * std::cos(a), paper.height / 2 + r * std::sin(a)));

    // isHaveItem asks about the chosen list, not about ownership: toggleChosen pairs it with
    // adding to and removing from that list. A ticked item can therefore show a count of 0.
    if (record().isHaveItem(id)) addTick(button.get(), kTickScaleOnOpen);
    if (auto count = Label::createWithTTF(std::to_string(ownedCount(id)), kFont, 50)) {
        count->enableOutline(kTextColor, 3);
        const Size s = button->getContentSize();
        count->setPosition(Vec2(s.width / 2, s.height / 2));
        button->addChild(count, 1, kTagCount);
    }

    // Ended and Canceled both reach itemPressEnded, so the bubble and the pending schedule are
    // cleared either way; only a lifted finger can count as a tap.
    button->addTouchEventListener([this, id](ImageButton*, TouchEventType type) {
        switch (type) {
            case TouchEventType::Began:
                itemPressBegan(id);
                break;
            case TouchEventType::Ended:
                itemPressEnded(id, true);
                break;
            case TouchEventType::Canceled:
                itemPressEnded(id, false);
                break;
            case TouchEventType::Moved:
                break;
        }
    });
    paper_->addChild(button, 1);
    // Keyed by the item's own id, not by its place n, since the notification, the taps and the
    // bubble all look the button up by id.
    itemButtons_[id] = button;
}

RefPtr<ImageButton> ItemsLayer::makeButton(const char* picture, int tag, const char* name) {
    auto button = pictures::button(picture);
    if (!button) return nullptr;
    button->setTag(tag);
    button->setName(name);
    button->addTouchEventListener([this, tag](ImageButton*, TouchEventType type) {
        if (type == TouchEventType::Ended) buttonPressed(tag);
    });
    return button;
}

ImageButton* ItemsLayer::getItemButton(int itemId) const {
    auto it = itemButtons_.find(itemId);
    return it == itemButtons_.end() ? nullptr : it->second.get();
}

// Runs on between presses too; itemPressBegan sets it back to 0, so the value means something only
// while an item is held.
void ItemsLayer::update(float dt) {
    holdSeconds_ += dt;
}

void ItemsLayer::buttonPressed(int tag) {
    // Once the pop-out has begun further presses are dropped, so the delegate gets one answer.
    // Opening the shop does not close the dialog, which stays underneath.
    if (isClosing()) return;
    playClickSound();
    if (tag == kTagShop) {
        auto shop = ShopLayer::create();
        if (!shop) return;
        shop->setShopTab(kShopTabItems);
        shop->setDelegate(this);
        shop->showIn(this, kZOrder);
        return;
    }
    if (tag == kTagOK) {
        // Saved now rather than after the pop-out: a dialog torn down mid-way must not lose it.
        UserManager::getInstance()->saveLocalData(true);
        // The delegate is read when the pop-out ends, not when the button is pressed, so one that
        // is cleared in between is not called.
        close([this] {
            if (delegate_) delegate_->itemsLayerLayerDidOK(this);
        });
    } else {
        close([this] {
            if (delegate_) delegate_->itemsLayerLayerDidExit(this);
        });
    }
}

void ItemsLayer::itemPressBegan(int itemId) {
    if (isClosing()) return;
    holdSeconds_ = 0;
    infoShown_ = false;
    // All items share one schedule key, so the release of a press cancels the pending description
    // without knowing which item asked for it.
    scheduleOnce([this, itemId](float) { showInfo(itemId); }, kHoldSeconds, kKeyShowInfo);
}

void ItemsLayer::itemPressEnded(int itemId, bool lifted) {
    hideInfo();
    unschedule(kKeyShowInfo);
    // The frame clock and the schedule may round the quarter second apart: once the description
    // showed, the press was a hold whatever the timer says.
    const bool tap = lifted && holdSeconds_ < kHoldSeconds && !infoShown_;
    infoShown_ = false;
    if (tap && !isClosing()) itemTapped(itemId);
}

void ItemsLayer::itemTapped(int itemId) {
    // The count is read at the moment of the tap, so an item just bought can be chosen without
    // reopening the dialog.
    if (ownedCount(itemId) >= 1) {
        toggleChosen(itemId);
    } else {
        playClickSound();
        openBuyDialog(itemId);
    }
}

void ItemsLayer::toggleChosen(int itemId) {
    ImageButton* button = getItemButton(itemId);
    UserDataModel& chosen = record();
    if (chosen.isHaveItem(itemId)) {
        chosen.removeItemFromList(itemId);
        if (button) button->removeChildByTag(kTagTick);
    } else if (chosen.addItemToList(itemId)) {
        if (button && !button->getChildByTag(kTagTick)) addTick(button, kTickScaleChosen);
    }
}

void ItemsLayer::openBuyDialog(int itemId) {
    auto item = ModelManager::getInstance()->getItemsModel(itemId);
    auto shop = ModelManager::getInstance()->getShopModel();
    if (!item || !shop) return;
    // The shop file may list an item twice; the later row is the one in force.
    RefPtr<ShopItemsModel> row;
    const auto& offers = shop->getItemOffers();
    // Walks from the back and stops at the first match, skipping null rows: with ids 3, 5, 3 a tap
    // on item 3 takes the last row.
    for (auto it = offers.rbegin(); it != offers.rend() && !row; ++it) {
        if (*it && (*it)->getID() == itemId) row = *it;
    }
    if (!row) {
        std::fprintf(stderr, "tarnwick: the shop has no row for item %d\n", itemId);
        return;
    }
    auto popup = PopupBuyLayer::createWithValue(kBuyTypeItem, row.get(), item->getName(),
                                                item->getDescription(), item->getImage(), 0);
    if (!popup) return;
    popup->setDelegate(this);
    popup->showIn(this, kZOrder);
}

void ItemsLayer::showInfo(int itemId) {
    ImageButton* button = getItemButton(itemId);
    auto item = ModelManager::getInstance()->getItemsModel(itemId);
    if (!button || !item) return;
    // Clears an earlier bubble first, so that at most one child carries kInfoName, the name
    // hideInfo removes by.
    hideInfo();
    auto bubble = pictures::panel("sp_popup_info.png");
    if (!bubble) return;
    // Set only once the bubble picture is there. Without it nothing is shown, and the timer alone
    // decides between tap and hold.
    infoShown_ = true;
    bubble->setPreferredSize(Size(kInfoWidth, kInfoHeight));
    bubble->setAnchorPoint(Vec2(0.5f, 0));
    // Button and bubble are both children of the paper, so the button's box can be used as it is.
    // The bubble is anchored at its bottom middle: a button whose top is at 400 puts its lower
    // edge at 430.
    bubble->setPosition(
        Vec2(button->getPositionX(), button->getBoundingBox().getMaxY() + kInfoGap));
    if (auto text = Label::createWithTTF(item->getDescription(), kFont, 40, Size(0, 0),
                                         TextHAlignment::Center)) {
        text->setTextColor(kTextColor);
        text->setMaxLineWidth(0.9f * kInfoWidth);
        text->setPosition(Vec2(kInfoWidth / 2, kInfoHeight / 2));
        bubble->addChild(text);
    }
    paper_->addChild(bubble, kInfoZ, kInfoName);
}

void ItemsLayer::hideInfo() {
    paper_->removeChildByName(kInfoName);
}

void ItemsLayer::refreshCount(int itemId) {
    ImageButton* button = getItemButton(itemId);
    // Notices may name items that have no button here; those are passed over.
    if (!button) return;
    if (auto* count = button->getChildByTag<Label>(kTagCount)) {
        count->setString(std::to_string(ownedCount(itemId)));
    }
}
