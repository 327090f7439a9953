// The item bar and the gems on screen: a button per chosen support item with its owned count, a
// press that uses the item (or, in the campaign, offers to buy one not owned), a hold that
// shows its description, and the looks of a gem's action. What a gem does is the round's.

#include <algorithm>
#include <cstdio>
#include <string>

#include "board/GameLayer.h"
#include "data/ItemModeData.h"
#include "data/ModelManager.h"
#include "data/UserDataModel.h"
#include "engine/actions/Actions.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"
#include "widgets/PopupBuyLayer.h"

using namespace engine;

namespace {
// The length to which itemBarIds fills up a short choice; a longer one is not cut.
constexpr int kBarLength = 4;
// The bar's brown: the counts' outline and the description's ink.
const Color4B kCountOutline(81, 23, 0, 255);
const Size kInfoSize(500, 300);

// A missing record or item entry counts as zero, so the bar still shows a number and a press is
// treated as not owned.
int ownedCount(int id) {
    UserDataModel* record = UserManager::getInstance()->getUserDataModel();
    const ItemModeData* item = record ? record->getItemModelData(id) : nullptr;
    return item ? item->getValue() : 0;
}

std::string pictureOf(int id) {
    if (auto model = ModelManager::getInstance()->getItemsModel(id)) {
        if (!model->getImage().empty()) return model->getImage();
    }
    // The gems' own pictures, when the content has no item entry.
    return "gem" + std::to_string(id) + ".png";
}

std::string withoutExtension(const std::string& file) {
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}
}  // namespace

// Keeps the chosen ids first and in their order, then adds the lowest unused gem ids until the bar
// is full. With at least four gem kinds, a choice of {3} becomes {3, 1, 2, 4}.
std::vector<int> GameLayer::itemBarIds(const std::vector<int32_t>& chosen) {
    std::vector<int> ids(chosen.begin(), chosen.end());
    for (int id = 1; id <= board::Round::kGemKinds && ids.size() < kBarLength; ++id) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

void GameLayer::buildItemBar() {
    // Cleared before the early returns, so a mode without an item bar ends with an empty list and
    // not with earlier pointers.
    gemButtons.clear();
    if (gameMode == kGameModeEndless || gameMode == kGameModePuzzle) return;
    Node* bar = getChildByName("bottomBar");
    if (!bar) return;
    UserDataModel* record = UserManager::getInstance()->getUserDataModel();
    const std::vector<int> ids =
        itemBarIds(record ? record->getItemList() : std::vector<int32_t>{});
    const Size bs = bar->getContentSize();
    for (size_t i = 0; i < ids.size(); ++i) {
        const int id = ids[i];
        const std::string picture = pictureOf(id);
        auto button = pictures::button(picture);
        // A missing picture skips the button but `i` still advances, so its place stays a gap and
        // the others keep theirs.
        if (!button) continue;
        button->setName(withoutExtension(picture));
        // On a bar 1000 wide the four buttons stand at 220, 405, 595 and 780; the last two include
        // the extra 5 points.
        const float x = 0.22f * bs.width + static_cast<float>(i) * 0.185f * bs.width +
                        (i == 2 || i == 3 ? 5.0f : 0.0f);
        button->setPosition(x, bs.height / 2);
        button->addTouchEventListener(
            [this](ImageButton* b, TouchEventType type) { onGemButton(b, type); });
        // The tag carries the item id, which the press, the description and the count refresh read
        // back from the button.
        bar->addChild(button, 1, id);
        char text[16];
        std::snprintf(text, sizeof text, "%d", ownedCount(id));
        if (auto count = Label::createWithTTF(text, "Charcuterie_Flared.ttf", 50)) {
            count->enableOutline(kCountOutline, 3);
            const Size size = button->getContentSize();
            count->setPosition(size.width / 2, size.height / 2);
            button->addChild(count, 2, kTagItemCount);
        }
        gemButtons.push_back(button.get());
    }
}

// Ignores the value sent and reads each count again from the user's record, so it is right
// whichever item changed.
void GameLayer::onPushNotificationChangeItems(const Value&) {
    for (ImageButton* button : gemButtons) {
        auto* count = dynamic_cast<Label*>(button->getChildByTag(kTagItemCount));
        if (!count) continue;
        char text[16];
        std::snprintf(text, sizeof text, "%d", ownedCount(button->getTag()));
        count->setString(text);
    }
}

// Began starts a timer for the description, and Ended or Canceled stops it. A release uses the
// item only if the hold was short and the round accepts a gem.
void GameLayer::onGemButton(ImageButton* button, TouchEventType type) {
    switch (type) {
        case TouchEventType::Began: {
            pressTime = 0;
            // The timer's callback holds a reference, so the button stays alive until the callback
            // is dropped, even if it leaves the bar first.
            RefPtr<ImageButton> keep(button);
            scheduleOnce([this, keep](float) { showItemInfo(keep.get()); }, kItemHoldSeconds,
                         kKeyShowInfo);
            break;
        }
        case TouchEventType::Canceled:
            hideItemInfo();
            break;
        case TouchEventType::Ended: {
            // Runs before the checks below, so any release closes the description or cancels one
            // still waiting.
            hideItemInfo();
            // A hold was for reading; a gem is only taken while the board waits for a move.
            if (pressTime >= kItemHoldSeconds || !round_.canUseGem()) break;
            const int id = button->getTag();
            if (ownedCount(id) > 0) {
                userGems(id);
            } else if (gameMode == kGameModeCampaign) {
                offerItem(id);
            }
            break;
        }
        case TouchEventType::Moved:
            break;
    }
}

void GameLayer::showItemInfo(ImageButton* button) {
    // Takes away an earlier panel first, so no more than one is open.
    hideItemInfo();
    auto panel = pictures::panel("sp_popup_info.png");
    if (!panel || !button->getParent()) return;
    panel->setPreferredSize(kInfoSize);
    // Anchored at the middle of its lower edge, so the panel rises above the button.
    panel->setAnchorPoint(Vec2(0.5f, 0));
    const Size size = button->getContentSize();
    const Vec2 at = button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    // Inside the visible width, whichever button it explains.
    const float half = kInfoSize.width / 2;
    // With a visible origin of 0 and width of 1080, a button at 100 puts the panel's centre at
    // 250, and one at 1000 puts it at 830. The visible width must be at least the panel's, because
    // std::clamp needs its low bound not above its high one.
    const float x =
        std::clamp(at.x, visibleOrigin_.x + half, visibleOrigin_.x + visibleSize_.x - half);
    // The button's place was taken in world space, but the panel is a child of this layer, so the
    // point is converted back.
    const Vec2 local = convertToNodeSpace(Vec2(x, at.y + size.height / 2 + 30));
    panel->setPosition(local);
    addChild(panel, 100, kItemInfoName);
    auto model = ModelManager::getInstance()->getItemsModel(button->getTag());
    // The fixed width with height 0 makes a long description wrap and grow downwards.
    if (auto text =
            Label::createWithTTF(model ? model->getDescription() : "", "Charcuterie_Flared.ttf", 40,
                                 Size(0.9f * kInfoSize.width, 0), TextHAlignment::Center)) {
        text->setTextColor(kCountOutline);  // white would vanish on the light paper
        text->setPosition(kInfoSize.width / 2, kInfoSize.height / 2);
        panel->addChild(text, 1);
    }
}

// Covers both stages of a hold: the timer that has not fired yet and the panel already on screen.
// With neither, it does nothing.
void GameLayer::hideItemInfo() {
    unschedule(kKeyShowInfo);
    if (Node* info = getChildByName(kItemInfoName)) info->removeFromParent();
}

// A missing shop or item model does not stop the offer: the popup is then given a null row or
// blank texts, and pictureOf has its own fallback. The click sounds only once a popup exists.
void GameLayer::offerItem(int id) {
    auto* models = ModelManager::getInstance();
    const RefPtr<ShopModel> shop = models->getShopModel();
    const RefPtr<ShopItemsModel> row = shop ? shop->getItemOffer(id) : nullptr;
    const RefPtr<ItemsModel> item = models->getItemsModel(id);
    auto popup =
        PopupBuyLayer::createWithValue(kBuyTypeItem, row.get(), item ? item->getName() : "",
                                       item ? item->getDescription() : "", pictureOf(id), 0);
    if (!popup) return;
    playSound("sfx_clickbutton.m4a");
    popup->setDelegate(this);
    popup->showIn(this, 99);
}

// A purchase reaches the counts through the item notification; nothing else changes here.
void GameLayer::popupBuyLayerDidExit(PopupBuyLayer*) {}
void GameLayer::popupBuyLayerDidOKClick(PopupBuyLayer*) {}

void GameLayer::userGems(int id) {
    // Asked again before the item is spent, so a caller that skipped the check cannot lose an item
    // on a round that will not take it.
    if (!round_.canUseGem()) return;
    // The item is paid for first; if that fails, the round is left untouched.
    if (!UserManager::getInstance()->userUseItem(id, 1)) return;
    play(round_.useGem(id));
}

void GameLayer::destroyOneStone(Stone* stone) {
    if (!stone || !okValue(stone->row, stone->column)) return;
    // A sprite that has been replaced or taken out of `matrix` may still carry its old row and
    // column; this stops it from destroying whatever stands there now.
    if (stoneAt(stone->row, stone->column) != stone) return;
    // The cell is copied out so the step passed to playNow does not depend on the sprite.
    const board::Cell at{stone->row, stone->column};
    playNow([at](board::Round& r) { r.destroyOneStone(at); });
}

void GameLayer::showStoneCopied(const board::StoneCopied& copied) {
    // addStoneSprite would replace the gem too, but only after making the new sprite; taking it
    // out first means the gem goes even if that fails.
    if (Stone* gem = takeFromMatrix(copied.to)) gem->removeFromParent();
    if (Stone* copy =
            addStoneSprite(copied.type, copied.to.row, copied.to.column, copied.levelStone)) {
        revealNewStone(copy);
    }
}

// The slot is freed at once while the sprite fades for 0.1 seconds and then removes itself, so
// another stone can take the cell during the fade.
void GameLayer::removeUsedGem(board::Cell at) {
    Stone* gem = takeFromMatrix(at);
    if (!gem) return;
    gem->runAction(Sequence::create({FadeOut::create(0.1f), RemoveSelf::create()}));
}
