// The campaign map's ways on: entering (music, the scroll into place, the friend requests), a
// level through its dialog and the item ring into a round, the back button, the life and gem
// boards following the record, the dialog of the level to show, and the friend bubbles.

#include <algorithm>

#include "board/GameLayer.h"
#include "board/RoundExit.h"
#include "data/GameUtils.h"
#include "data/ModelManager.h"
#include "data/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "online/ImageHelper.h"
#include "online/UserManager.h"
#include "screens/menus/HomeLayer.h"
#include "screens/menus/InformationLayer.h"
#include "screens/menus/ItemsLayer.h"
#include "screens/menus/ShopLayer.h"
#include "screens/progression/MapLayer.h"
#include "widgets/ModalLayer.h"
#include "widgets/Pictures.h"
#include "widgets/PopupLayer.h"
#include "widgets/TranslateLayer.h"

using namespace engine;

namespace {

// Runs the map screen once it is built and reacts to taps, dialogs and notifications. Entering
// schedules the scroll and the friend requests; the answers return as notifications and end in
// showRankingType, which fills a bubble and keeps the list for later taps. A level passes from its
// button to the dialog, then to the item ring, with the level id handed along, and a life is taken
// only when the ring is confirmed. Both ways off the screen put up a curtain, and a curtain
// already present blocks a second departure.
constexpr int kPulseActionTag = 31;
constexpr const char* kBubblePicture = "sp_pop_friend.png";
constexpr const char* kAvatarFrame = "sp_map_avatar.png";

// Up to `count` distinct entries of `list`, in random order.
std::vector<Value> pickFriends(const ValueArray& list, size_t count) {
    // Indices are shuffled instead of the entries, so the caller's list stays untouched and no
    // entry can be picked twice.
    std::vector<size_t> order(list.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    Random& random = Random::shared();
    // A Fisher-Yates shuffle from the back: for five entries i runs 5, 4, 3, 2, and a drawn index
    // from the part not yet settled is swapped into place i - 1.
    for (size_t i = order.size(); i > 1; --i) {
        const auto j = static_cast<size_t>(random.nextInt(0, static_cast<int32_t>(i - 1)));
        std::swap(order[i - 1], order[j]);
    }
    std::vector<Value> picked;
    // A list shorter than the wanted count is returned whole, in its shuffled order.
    for (size_t i = 0; i < order.size() && picked.size() < count; ++i) {
        picked.push_back(list[order[i]]);
    }
    return picked;
}

}  // namespace

void MapLayer::onEnter() {
    BaseLayer::onEnter();
    SoundManager::sharedManager()->playBackgroundMusic(kMusic);
    // The half second lets the player see the top of the paper before it moves. The friend
    // requests wait for the same moment.
    scheduleOnce(
        [this](float) {
            scrollIntoPlace();
            askForFriends();
        },
        kScrollDelay, kKeyScrollMap);
}

void MapLayer::scrollIntoPlace() {
    // The bottom of the paper, where the campaign starts; a level to show is brought to the
    // middle of the screen instead, so the player sees where they go on.
    Vec2 target(0, 0);
    // With -1, or a level that has no button, the lookup gives null and the target stays at the
    // bottom of the paper.
    if (MenuItemSprite* button = getLevelButton(levelToShow_)) {
        // The button's parent is the level menu and that menu's parent is the map picture, which
        // carries the offset on the paper.
        const Node* map = button->getParent() ? button->getParent()->getParent() : nullptr;
        if (map) {
            // Both menus in between stand at (0, 0), so two heights add up. A map at 1200 with a
            // button at 300 gives 1500; on a screen 1920 high the offset is 960 - 1500 = -540,
            // which brings the button to the middle.
            const float y = map->getPositionY() + button->getPositionY();
            target = Vec2(0, visibleSize_.height / 2 - y);
        }
    }
    scrollView_->setContentOffsetInDuration(target, kScrollSeconds);
}

void MapLayer::askForFriends() {
    UserManager* users = UserManager::getInstance();
    // Without a friend list yet, the list is requested first. Its arrival calls
    // onPushNotificationGetListFriend, which then sends the ranking requests that are skipped
    // here.
    if (users->getFriendIds().isNull()) {
        users->getFacebookFriend();
        return;
    }
    for (const auto& bubble : friendButtons) {
        users->getTopRankingInCampaignMode(bubble->getTag(), users->getFriendIds(), 1, 1);
    }
}

void MapLayer::onPushNotificationGetListFriend(const Value& ids) {
    // An answer without friends ends the matter: nothing is requested and the bubbles stay hidden.
    if (!ids.isArray() || ids.asArray().empty()) return;
    UserManager* users = UserManager::getInstance();
    for (const auto& bubble : friendButtons) {
        users->getTopRankingInCampaignMode(bubble->getTag(), ids, 1, 1);
    }
}

void MapLayer::onPushNotification(const Value& result) {
    // An answer needs a numeric "level" to find its bubble; anything else is dropped. The "data"
    // part is checked by showRankingType.
    if (!result.isDictionary()) return;
    const Value& level = result["level"];
    if (!level.isNumber()) return;
    // New results are shown in the small form, so they also fold up a bubble the player had
    // enlarged.
    showRankingType(result["data"], level.asInt(), true);
}

void MapLayer::onClickPlay(int levelId) {
    SoundManager::sharedManager()->playSound(kClickSound);
    auto model = ModelManager::getInstance()->getCampaignModel(levelId);
    auto dialog = InformationLayer::createWithModel(model.get());
    // Without a dialog the press has no effect beyond its click sound.
    if (!dialog) return;
    dialog->setTag(levelId);
    dialog->setDelegate(this);
    dialog->showIn(this, ModalLayer::kZOrder);
}

void MapLayer::informationLayerDidOKClick(InformationLayer* layer) {
    if (!layer) return;
    // This merely checks for a life. It is taken in itemsLayerLayerDidOK, so a player who closes
    // the ring without confirming loses nothing.
    if (!UserManager::getInstance()->getCanPlayGame(1)) {
        openShopLives();
        return;
    }
    if (auto ring = ItemsLayer::create(kRingDim)) {
        // The tag carries the level id through the ring; itemsLayerLayerDidOK reads it back to
        // find the level.
        ring->setTag(layer->getLevel());
        ring->setDelegate(this);
        ring->showIn(this, ModalLayer::kZOrder);
    }
}

void MapLayer::openShopLives() {
    if (auto shop = ShopLayer::create()) {
        shop->setShopTab(kShopTabLives);
        shop->setDelegate(this);
        shop->showIn(this, ModalLayer::kZOrder);
    }
}

void MapLayer::itemsLayerLayerDidOK(ItemsLayer* layer) {
    if (!layer) return;
    // A curtain already up means the round is on its way: no second life.
    if (getChildByName<TranslateLayer>("TranslateLayer")) return;
    chosen_ = ModelManager::getInstance()->getCampaignModel(layer->getTag());
    // An unknown level stops here, before a life has been taken.
    if (!chosen_) return;
    UserManager* users = UserManager::getInstance();
    // The life is taken before saving and pushing, so the stored record and the one sent to the
    // server both contain the lower count.
    users->decreaseLife(1);
    users->saveLocalData(true);
    users->pushUserDataToServer();
    if (TranslateLayer* curtain = RoundExit::playAgain(this, kGameModeCampaign, chosen_.get())) {
        curtain->setDelegate(this);
    }
}

void MapLayer::onClickItem(int tag) {
    // A second tap while a curtain is up is ignored, whether that curtain leads home or into a
    // round.
    if (tag != kTagBack || getChildByName<TranslateLayer>("TranslateLayer")) return;
    SoundManager::sharedManager()->stopAllSound();
    auto curtain = TranslateLayer::create();
    // The callback captures nothing, so it does not depend on this layer when it runs.
    curtain->setCallback([] {
        Director::getInstance()->replaceSceneWithFade(HomeLayer::createScene(),
                                                      RoundExit::kFadeSeconds);
    });
    curtain->setDelegate(this);
    addChild(curtain, RoundExit::kCurtainZOrder);
}

void MapLayer::showLevelToShow() {
    // The popup below is meant for a level the store does not know. If the last level is 60,
    // winning it asks for 61, finds no model and leads to the congratulations. For a known level
    // the function returns even if no dialog could be made.
    if (auto model = ModelManager::getInstance()->getCampaignModel(levelToShow_)) {
        if (auto dialog = InformationLayer::createWithModel(model.get())) {
            dialog->setTag(levelToShow_);
            dialog->setDelegate(this);
            dialog->showIn(this, ModalLayer::kZOrder);
        }
        return;
    }
    if (auto popup = PopupLayer::createWithMessage(
            kCongratulationsTitle, "Finish all level!\n Waiting for our update on future", "Ok", "",
            true)) {
        popup->setDelegate(this);
        popup->showIn(this, ModalLayer::kZOrder);
    }
}

void MapLayer::pulse(Label* label, const std::string& text) {
    // The label is null when its board or text could not be created.
    if (!label) return;
    label->setString(text);
    // A change during a running pulse would start from a half-grown label and overlap the old
    // action. Stopping by tag leaves other actions alone, and the scale is put back to 1. The full
    // pulse grows to 1.4 and back in 0.5 s.
    label->stopAllActionsByTag(kPulseActionTag);
    label->setScale(1);
    auto action = Sequence::create(
        {ScaleTo::create(kPulseHalf, kPulseScale), ScaleTo::create(kPulseHalf, 1.0f)});
    action->setTag(kPulseActionTag);
    label->runAction(action);
}

void MapLayer::onPushNotificationChangeLife() {
    // The notification's own value is not used; the board shows the count held by the user manager
    // at this moment.
    pulse(lifeLabel_.get(), lifeText(UserManager::getInstance()->getCurrentLife()));
}

void MapLayer::onPushNotificationChangeGem() {
    pulse(gemLabel_.get(),
          GameUtils::formatThousandSeparator(UserManager::getInstance()->getCurrentGem()));
}

void MapLayer::onClickFriend(ImageButton* bubble) {
    if (!bubble) return;
    auto it = friendLists.find(std::to_string(bubble->getTag()));
    // No list is stored until results have arrived, so there is nothing to switch between.
    if (it == friendLists.end()) return;
    const bool nowLarge = friendLarge_[bubble->getTag()];
    // The current "large" flag is passed as the "small" argument, which flips the form: a small
    // bubble has false and is drawn large, a large one has true and is drawn small.
    showRankingType(Value(it->second), bubble->getTag(), nowLarge);
}

void MapLayer::keepOnScreen(ImageButton* bubble, int levelId) {
    Node* parent = bubble->getParent();
    if (!parent) return;
    // Grown near the paper's edge, a bubble would hang off the screen: it moves in just enough
    // (its home is where the map file puts it).
    const float home = friendHomeX_.emplace(levelId, bubble->getPositionX()).first->second;
    // The emplace above stores a position only on the first call for a level. Later calls start
    // from that same home, so repeated switching does not add up shifts.
    bubble->setPositionX(home);
    const Vec2 o = parent->convertToWorldSpace(Vec2(0, 0));
    // Two points one unit apart in the parent show how many world units a parent unit covers. The
    // shift is worked out in world units and divided by this at the end; zero or less could not be
    // divided by sensibly.
    const float scale = parent->convertToWorldSpace(Vec2(1, 0)).x - o.x;
    if (scale <= 0) return;
    const float half = bubble->getContentSize().width / 2;
    const float left = parent->convertToWorldSpace(Vec2(home - half, 0)).x;
    const float right = parent->convertToWorldSpace(Vec2(home + half, 0)).x;
    const float minX = visibleOrigin_.x + kBubbleMargin;
    const float maxX = visibleOrigin_.x + visibleSize_.width - kBubbleMargin;
    float shift = 0;
    // With a screen 1080 wide starting at 0, the right limit is 1070. A right edge at 1100 gives a
    // shift of -30.
    if (right > maxX) shift = maxX - right;
    // The left side is checked last and replaces the shift, so a bubble wider than the room keeps
    // its left edge visible and runs over on the right.
    if (left + shift < minX) shift = minX - left;
    bubble->setPositionX(home + shift / scale);
}

void MapLayer::showRankingType(const Value& friends, int levelId, bool small) {
    if (!friends.isArray() || friends.asArray().empty()) return;
    ImageButton* bubble = getFriendButton(levelId);
    if (!bubble) return;
    auto frame = pictures::frame(kBubblePicture);
    // Both lookups come before anything is stored, so an unknown bubble leaves the lists and flags
    // unchanged.
    if (!frame) return;
    const ValueArray& list = friends.asArray();
    // The list is kept for onClickFriend, which redraws from it without asking the server. The
    // friends are drawn anew each time, so the large form need not contain the two shown before.
    friendLists[std::to_string(levelId)] = list;
    friendLarge_[levelId] = !small;

    // The button's own picture is a child too: only the avatars' holder is replaced.
    bubble->removeChildByTag(kTagFriendAvatars);
    auto holder = Node::create();
    holder->setTag(kTagFriendAvatars);
    bubble->addChild(holder, 1);
    Size size = frame->getOriginalSize();
    // A picture of 200 by 100 gives a large bubble of 300 by 240. The bubble is anchored at the
    // middle of its lower edge, so it grows upwards and to both sides.
    if (!small) size = Size(size.width * 1.5f, size.height * 2.4f);
    bubble->setContentSize(size);
    holder->setContentSize(size);
    // This has to come after the new content size is set, because the edges are computed from the
    // bubble's width.
    keepOnScreen(bubble, levelId);
    if (auto backdrop = pictures::panel(kBubblePicture)) {
        backdrop->setContentSize(size);
        backdrop->setAnchorPoint(Vec2(0, 0));
        holder->addChild(backdrop, 0);
    }

    const auto picked = pickFriends(list, small ? 2 : 4);
    for (size_t i = 0; i < picked.size(); ++i) {
        auto avatarFrame = pictures::sprite(kAvatarFrame);
        if (!avatarFrame) break;
        avatarFrame->setTag(kTagAvatarFrame);
        const Size fs = avatarFrame->getContentSize();
        const auto n = static_cast<float>(i);
        if (small) {
            // Frames scaled to 0.6 of the small bubble's height, side by side.
            avatarFrame->setScale(fs.height > 0 ? 0.6f * size.height / fs.height : 1);
            avatarFrame->setAnchorPoint(Vec2(0, 0.5f));
            avatarFrame->setPosition(10 + n * (fs.width + 15), 0.6f * size.height);
        } else {
            avatarFrame->setAnchorPoint(Vec2(0, 1));
            // Two columns filled row by row: index 1 is column 1, row 0, and index 2 is column 0,
            // row 1. With frames 90 wide, the second column starts at 10 + 102 = 112.
            const auto column = static_cast<float>(i % 2), row = static_cast<float>(i / 2);
            avatarFrame->setPosition(10 + column * (fs.width + 12),
                                     size.height - row * fs.height - 10);
        }
        const Value& image = picked[i]["image"];
        // A friend without an image string still gets a frame, just an empty one.
        if (image.isString()) {
            auto avatar = ImageHelper::create();
            // Size, place and parent are set before the address is handed over, so they already
            // hold whenever the image arrives. The avatar is a child of the frame and shrinks with
            // it in the small form.
            avatar->setScaleAfterLoad(fs.height * 0.8f, true);
            avatar->setPosition(fs.width / 2, fs.height / 2);
            avatarFrame->addChild(avatar, 1);
            avatar->setImageUrl(image.asString());
        }
        holder->addChild(avatarFrame, 1);
    }
    bubble->setVisible(true);
}
