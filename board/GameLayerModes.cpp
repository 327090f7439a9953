// What each mode adds to the play screen: the backdrop and particles, the bottom bar, the lives
// and gems boards of the single mode, the clock of time attack and battle with the opponent's
// panel, the pause button, the music on entering, and the notifications the screen follows.

#include <algorithm>
#include <cstdio>

#include "board/GameLayer.h"
#include "board/PauseLayer.h"
#include "data/GameUtils.h"
#include "data/MapModel.h"
#include "data/ModelManager.h"
#include "data/NotificationNames.h"
#include "data/PuzzlesModel.h"
#include "data/PvPUserModel.h"
#include "data/UserDataModel.h"
#include "engine/actions/Actions.h"
#include "engine/particles/ParticleSystem.h"
#include "online/CheckNetwork.h"
#include "online/ImageHelper.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"
#include "widgets/PopupLayer.h"

using namespace engine;

namespace {

// Dresses the play screen according to gameMode and then keeps that dressing up to date. The build
// methods add nodes to the layer and keep pointers to the labels and the time bar; a pointer stays
// null when its picture or label could not be made, so later users test it first. Notifications
// arrive at the handlers below, which read the current counts from UserManager or put up and take
// down the offline popup. Popups answer through the delegate calls and are told apart by tag.
// Pausing stops the layer itself, and the pause layer's exit starts it again.
constexpr float kKeepAliveSeconds = 60;
const Color4B kOpponentOutline(81, 23, 0, 255);

// A label grows and settles back, as a count that just changed.
void popLabel(Node* label) {
    if (!label) return;
    // A second change may come while the label is still growing. Dropping the running action and
    // starting again from scale 1 keeps two sequences from pulling at the scale together.
    label->stopAllActions();
    label->setScale(1);
    label->runAction(Sequence::create({ScaleTo::create(0.25f, 1.4f), ScaleTo::create(0.25f, 1)}));
}

}  // namespace

// Up to four lives are shown against five, so 3 gives "3/5" and 0 gives "0/5". From five on only
// the count is shown, so 5 gives "5" and 7 gives "7".
std::string GameLayer::lifeText(int lives) {
    char text[32];
    if (lives > 4) {
        std::snprintf(text, sizeof text, "%d", lives);
    } else {
        std::snprintf(text, sizeof text, "%d/%d", lives, 5);
    }
    return text;
}

void GameLayer::buildBackdrop() {
    const float w = visibleSize_.x, h = visibleSize_.y;
    const Vec2 centre = Vec2(w / 2, h / 2) + visibleOrigin_;
    const bool volcano = gameMode == kGameModeOnline || gameMode == kGameModeBattle;
    // A campaign level shows its map's own backdrop and weather.
    const RefPtr<MapModel> map = levelMap();
    std::string backdrop = volcano ? "bg_volcano.png" : "bg_home.png";
    // A campaign level without a map gets an empty name, which the next test turns into no
    // backdrop, rather than keeping the home picture.
    if (gameMode == kGameModeCampaign) backdrop = map ? map->getBackground() : "";
    if (auto bg = backdrop.empty() ? nullptr : pictures::panel(backdrop)) {
        bg->setPreferredSize(Size(w, h));
        bg->setPosition(centre);
        addChild(bg, -1);
    }

    // A particle file that cannot be loaded is skipped and the screen is built without it.
    // Mirroring flips the x scale, which lets the sea map use one fish file twice, facing opposite
    // ways.
    auto addParticles = [&](const char* file, Vec2 at, bool mirrored = false) {
        if (auto ps = ParticleSystem::create(file)) {
            ps->setPosition(at);
            if (mirrored) ps->setScaleX(-1);
            addChild(ps, 0);
        }
    };
    // The point lies 55% across and 80% up the visible area: for 1000 by 2000 that is (550, 1600),
    // plus the visible origin. Map 4 and the two volcano modes share it.
    const Vec2 crater = Vec2(0.55f * w, 0.8f * h) + visibleOrigin_;
    if (gameMode == kGameModeCampaign) {
        // A missing map counts as id 0, which lands in the default case and adds no weather.
        switch (map ? map->getID() : 0) {
            case 1:
                addParticles("particle_texture_forest.plist", centre);
                break;
            case 2:
                addParticles("particle_texture_sea.plist", centre);
                addParticles("particle_texture_fish.plist", centre);
                addParticles("particle_texture_fish.plist", centre, true);
                break;
            case 3:
                addParticles("particle_texture_cave.plist", centre);
                break;
            case 4:
                addParticles("particle_texture_volcano.plist", crater);
                addParticles("particle_texture_smoke.plist", centre);
                break;
            case 5:
                addParticles("particle_texture_vestige.plist", centre);
                break;
            case 6:
                addParticles("particle_texture_graveyard.plist", centre);
                break;
            default:
                break;
        }
    } else if (volcano) {
        addParticles("particle_texture_volcano.plist", crater);
        addParticles("particle_texture_smoke.plist", centre);
    } else {
        addParticles("particle_texture_graveyard.plist", centre);
    }

    const char* bar = gameMode == kGameModeEndless  ? "bg_bottom_endless.png"
                      : gameMode == kGameModePuzzle ? "bg_bottom_puzzles.png"
                                                    : "bg_bottom.png";
    if (auto bottom = pictures::sprite(bar)) {
        bottom->setAnchorPoint(Vec2(0.5f, 0));
        bottom->setPosition(Vec2(w / 2, 0) + visibleOrigin_);
        // Depth 1 puts the bar over the particles at 0 and the backdrop at -1.
        addChild(bottom, 1, "bottomBar");
    }
}

void GameLayer::buildPauseButton() {
    const float w = visibleSize_.x, h = visibleSize_.y;
    if (auto pause = pictures::button("btn_pause.png")) {
        pause->setName("btn_pause");
        // With the anchor in the top right corner, the margins of 20 and 35 are measured from the
        // picture's own edges, whatever its size.
        pause->setAnchorPoint(Vec2(1, 1));
        pause->setPosition(Vec2(w - 20, h - 35) + visibleOrigin_);
        pause->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            // Only the end of the touch counts, and pauseGame decides for itself whether the round
            // may be paused now.
            if (type == TouchEventType::Ended) pauseGame();
        });
        addChild(pause, 5, kPauseButtonTag);
    }
}

// Modes not named here, such as endless and online, get no top panel from this method, so their
// clock and count pointers are not set by it.
void GameLayer::buildModeTop() {
    switch (gameMode) {
        case kGameModeSingle:
            buildLivesAndGems();
            break;
        case kGameModeTimeAttack:
        case kGameModeBattle:
            buildClock();
            break;
        case kGameModeCampaign:
        case kGameModePuzzle:
            buildTargetPanels();
            break;
        default:
            break;
    }
}

void GameLayer::buildLivesAndGems() {
    const float h = visibleSize_.y;
    UserManager* users = UserManager::getInstance();
    // A board with its icon on the left edge and its count in the middle.
    auto addBoard = [&](Vec2 at, const char* icon, const std::string& text) -> Node* {
        auto board = pictures::sprite("sp_board_top.png");
        if (!board) return nullptr;
        board->setAnchorPoint(Vec2(0, 1));
        board->setPosition(at + visibleOrigin_);
        addChild(board, 1);
        const Size size = board->getContentSize();
        if (auto sprite = pictures::sprite(icon)) {
            sprite->setPosition(0, size.height / 2);
            board->addChild(sprite, 1);
        }
        if (auto label = Label::createWithTTF(text, "Charcuterie_Block_Bold.ttf", 54)) {
            label->setPosition(size.width / 2, size.height / 2);
            board->addChild(label, 2);
            // The label is returned rather than the board, because its text changes later. The
            // board owns it as a child and can still be reached through getParent, as the placing
            // of the gems board does.
            return label.get();
        }
        return nullptr;
    };
    Node* lives = addBoard(Vec2(70, h - 40), "sp_life.png", lifeText(users->getCurrentLife()));
    // The cast of a null node gives null, so a board that failed to build leaves lifeLabel null
    // and the life handler returns early.
    lifeLabel = dynamic_cast<Label*>(lives);
    // The label's parent is the board, and its bounding box already includes the visible origin.
    // The origin is taken off again below because addBoard adds it. With an origin of 0 and a
    // board 200 wide, the right edge is 270 and the gems board starts at 370.
    const float livesRight = lives ? lives->getParent()->getBoundingBox().getMaxX() : 70;
    Node* gems = addBoard(Vec2(livesRight - visibleOrigin_.x + 100, h - 40), "sp_gem.png",
                          GameUtils::formatThousandSeparator(users->getCurrentGem()));
    gemLabel = dynamic_cast<Label*>(gems);
}

void GameLayer::buildClock() {
    const float h = visibleSize_.y;
    const bool battle = gameMode == kGameModeBattle;
    auto frame =
        pictures::sprite(battle ? "sp_bg_timer_loading_battle.png" : "sp_bg_timer_loading.png");
    if (!frame) return;
    frame->setAnchorPoint(Vec2(0, 1));
    frame->setPosition(Vec2(70, h - 20) + visibleOrigin_);
    addChild(frame, 5, "clock");
    const Size fs = frame->getContentSize();

    const std::string barPicture = battle ? "sp_timer_loading_battle.png" : "sp_timer_loading.png";
    RefPtr<LoadingBar> bar;
    if (auto barFrame = pictures::frame(barPicture)) {
        bar = LoadingBar::createWithSpriteFrame(barFrame, 100);
    }
    // These values stand in when the bar has no picture: the icon and the text are then placed
    // from the frame's left edge and middle height.
    float barLeft = 0, barBottom = fs.height / 2;
    if (bar) {
        bar->setPosition(fs.width / 2, fs.height / 2 + 5);
        frame->addChild(bar, 1);
        timeBar = bar.get();
        // The bar is placed by its centre, so half its width is taken off to find its left end. In
        // a frame 400 wide with a bar of 300 this is 50; an icon 60 wide then covers 34 to 94, and
        // the text starts at 98.
        barLeft = fs.width / 2 - bar->getContentSize().width / 2;
        barBottom = fs.height / 2 + 5 - bar->getContentSize().height / 2;
    }
    float labelLeft = barLeft;
    if (auto icon = pictures::sprite("sp_timer.png")) {
        icon->setAnchorPoint(Vec2(0, 0.5f));
        icon->setPosition(barLeft - 16, fs.height / 2);
        // The icon covers the bar's left end: the text starts just past it.
        labelLeft = barLeft - 16 + icon->getContentSize().width + 4;
        frame->addChild(icon, 2);
        if (auto watch = pictures::sprite("sp_watch.png")) {
            const Size is = icon->getContentSize();
            watch->setPosition(0.5f * is.width, 0.55f * is.height);
            icon->addChild(watch, 1);
        }
        // This has to come after timeBar is set and the frame is placed, since the panel takes its
        // width from the bar and its position from the frame.
        if (battle) buildBattlePanel(frame.get());
    }
    if (auto label = Label::createWithTTF("", "Charcuterie_Block_Bold.ttf", 54)) {
        label->setAnchorPoint(Vec2(0, 1));
        // The label hangs by its top left corner from the bar's lower edge, so the text grows
        // downwards and to the right.
        label->setPosition(labelLeft, barBottom);
        frame->addChild(label, 5);
        timeLabel = label.get();
    }
}

void GameLayer::buildBattlePanel(Node* clock) {
    PvPUserModel* opponent = UserManager::getInstance()->getBattleOpponent();
    auto panel = pictures::panel("sp_round_gem.png");
    if (!panel || !clock) return;
    const float barWidth = timeBar ? timeBar->getContentSize().width : 400;
    float iconHeight = 120;
    // This sprite is made only to be measured and is not added to the screen. With an icon 100
    // high and a bar 300 wide, the panel becomes 330 by 80; without the picture, 120 serves as the
    // icon's height.
    if (auto probe = pictures::sprite("sp_timer.png")) iconHeight = probe->getContentSize().height;
    const Size ps(barWidth + 30, 0.8f * iconHeight);
    panel->setPreferredSize(ps);
    panel->setAnchorPoint(Vec2(0, 1));
    // The clock is a child of this layer, so its bounding box is in the layer's coordinates with
    // the visible origin already in it. The panel goes into the same layer and must not add the
    // origin again.
    const Rect box = clock->getBoundingBox();
    panel->setPosition(box.getMaxX() + 10, box.getMaxY());
    addChild(panel, 5, "opponent");

    float textLeft = 0.03f * ps.width;
    if (auto frame = pictures::sprite("sp_avatar.png")) {
        frame->setAnchorPoint(Vec2(0, 0.5f));
        frame->setPosition(0.03f * ps.width, ps.height / 2);
        // The avatar frame is scaled to 80% of the panel's height: a picture 128 high in a panel
        // of 80 gets 0.5. The lower limit of 1 avoids a division by zero for a picture without
        // height.
        const float scale = 0.8f * ps.height / std::max(1.0f, frame->getContentSize().height);
        frame->setScale(scale);
        panel->addChild(frame, 1);
        const Size fs = frame->getContentSize();
        if (opponent && !opponent->getImage().empty()) {
            if (auto picture = ImageHelper::create()) {
                // The portrait is a child of the avatar frame, so it is sized against the frame's
                // unscaled height and shrinks along with it. Depth -1 draws it behind the frame's
                // own picture.
                picture->setScaleAfterLoad(0.9f * fs.height, true);
                picture->setImageUrl(opponent->getImage());
                picture->setPosition(fs.width / 2, fs.height / 2);
                frame->addChild(picture, -1);
            }
        }
        textLeft = frame->getBoundingBox().getMaxX() + 10;
    }
    // Without an opponent the panel is still built, with an empty name and a score of 0.
    const std::string name =
        opponent ? GameUtils::truncateStringByLength(opponent->getUserName(), 16) : "";
    if (auto label = Label::createWithTTF(name, "SFUDINENGALT.TTF", 36)) {
        label->enableOutline(kOpponentOutline, 3);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(textLeft, ps.height / 2);
        panel->addChild(label, 2);
    }
    const std::string score =
        GameUtils::formatThousandSeparator(opponent ? opponent->getScore() : 0);
    if (auto label = Label::createWithTTF(score, "Charcuterie_Block_Bold.ttf", 36)) {
        label->enableOutline(kOpponentOutline, 3);
        label->setAnchorPoint(Vec2(0, 1));
        // The name stands on the panel's middle line and the score hangs from it, so the two rows
        // meet there without either needing the other's height.
        label->setPosition(textLeft, ps.height / 2);
        panel->addChild(label, 2);
    }
}

void GameLayer::playEnteringMusic() {
    switch (gameMode) {
        case kGameModeTimeAttack:
            playMusic("mfx_time_attack_mode.m4a");
            break;
        case kGameModeCampaign:
            playMusic("mfx_campaign.m4a");
            break;
        case kGameModePuzzle:
            playMusic("mfx_puzzles.m4a");
            break;
        case kGameModeEndless: {
            // The mixer starts on the second entry of each list, as if the player chose them.
            auto* models = ModelManager::getInstance();
            auto fileOf = [](const ValueArray& list) -> std::string {
                // A list that is too short, or whose second entry is not a dictionary with a text
                // file name, gives an empty string. The matching call below is then skipped and
                // nothing is chosen for that list.
                if (list.size() < 2 || !list[1].isDictionary()) return "";
                const Value& file = list[1]["file"];
                return file.isString() ? file.asString() : "";
            };
            const std::string music = fileOf(models->getMusicList());
            const std::string sound = fileOf(models->getSoundList());
            if (!music.empty()) musicLayerLayerDidChoseMusicLayer(nullptr, music);
            if (!sound.empty()) musicLayerLayerDidChoseSoundLayer(nullptr, sound);
            break;
        }
        case kGameModeBattle:
            playMusic("mfx_singlemode.m4a");
            // The key keeps a second entry from starting a second timer; showGameOver stops it by
            // the same key. The opponent is looked up at each tick instead of being captured, so
            // the call follows a changed opponent and is skipped when there is none.
            if (!isScheduled(kKeyKeepAlive)) {
                schedule(
                    [](float) {
                        UserManager* users = UserManager::getInstance();
                        if (PvPUserModel* opponent = users->getBattleOpponent()) {
                            users->getBattleKeepAlive(opponent->getUserID());
                        }
                    },
                    kKeepAliveSeconds, kKeyKeepAlive);
            }
            break;
        default:
            playMusic("mfx_singlemode.m4a");
            break;
    }
    playSound("sfx_start_sound.m4a");
}

// The life, gem, network and end-of-battle handlers look at gameMode themselves, so the same set
// is observed whatever the mode.
void GameLayer::observeNotifications() {
    observe(NotificationNames::kChangeUserLife,
            [this](const Value& v) { onPushNotificationChangeLife(v); });
    observe(NotificationNames::kChangeUserGem,
            [this](const Value& v) { onPushNotificationChangeGem(v); });
    observe(NotificationNames::kChangeUserItem,
            [this](const Value& v) { onPushNotificationChangeItems(v); });
    observe(NotificationNames::kChangeNetworkConnection,
            [this](const Value& v) { onPushNotificationChangeNetwork(v); });
    observe(NotificationNames::kGetEndBattle,
            [this](const Value& v) { onPushNotificationEndBattle(v); });
    networkLease_ = CheckNetwork::getInstance()->serve(this);
}

void GameLayer::onPushNotificationChangeLife(const Value&) {
    if (gameMode != kGameModeSingle || !lifeLabel) return;
    // The notification's value is ignored and the count is read afresh from UserManager, so
    // several changes in a row still end on the current number.
    lifeLabel->setString(lifeText(UserManager::getInstance()->getCurrentLife()));
    popLabel(lifeLabel);
}

void GameLayer::onPushNotificationChangeGem(const Value&) {
    if (gameMode != kGameModeSingle || !gemLabel) return;
    gemLabel->setString(
        GameUtils::formatThousandSeparator(UserManager::getInstance()->getCurrentGem()));
    popLabel(gemLabel);
}

void GameLayer::onPushNotificationChangeNetwork(const Value& value) {
    // A value that is not a boolean counts as connected, so it can take the popup down but not put
    // it up. Taking it down is not tied to a mode; showing it is limited to online and battle.
    const bool connected = value.isBool() ? value.asBool() : true;
    if (!connected) {
        if (gameMode == kGameModeOnline || gameMode == kGameModeBattle) showNetworkPopup();
    } else if (Node* popup = getChildByTag(kTagNetworkPopup)) {
        popup->removeFromParent();
    }
}

void GameLayer::showNetworkPopup() {
    // The tag marks the popup already on screen, so repeated offline reports do not stack further
    // copies.
    if (getChildByTag(kTagNetworkPopup)) return;
    auto popup = PopupLayer::createWithMessage(
        "Notification",
        "The internet connection appears to be offline. Please reconnect to be continue!", "Ok",
        "Cancel", true);
    if (!popup) return;
    popup->setDelegate(this);
    popup->setTag(kTagNetworkPopup);
    popup->showIn(this, 100);
}

void GameLayer::checkInternetDidChecked(bool connected) {
    if (!connected && (gameMode == kGameModeOnline || gameMode == kGameModeBattle)) {
        showNetworkPopup();
    }
}

void GameLayer::popupLayerDidExit(PopupLayer*) {}

// The tag tells which question was answered. OK on the network popup checks the connection again,
// and checkInternetDidChecked asks for the popup once more if it is still down; OK on the battle
// popup sends the same stored score again.
void GameLayer::popupLayerDidOKClick(PopupLayer* popup) {
    if (!popup) return;
    if (popup->getTag() == kTagNetworkPopup) {
        CheckNetwork::getInstance()->checkInternet();
    } else if (popup->getTag() == kTagBattleRetryPopup) {
        askBattleResult();
    }
}

void GameLayer::pauseGame() {
    // The isPaused test also stops a second press from stacking another pause layer over the
    // first.
    if (round_.isRoundOver() || round_.isTutorialActive() || isPaused()) return;
    auto pauseLayer = PauseLayer::create();
    // The pause layer is created before pause() is called, so a failure here leaves the game
    // running instead of stopped with nothing to resume it.
    if (!pauseLayer) return;
    pause();
    playSound("sfx_clickbutton.m4a");
    pauseLayer->setDelegate(this);
    pauseLayer->setRound(gameMode, puzzleModel);
    switch (gameMode) {
        case kGameModeCampaign:
            pauseLayer->setPauseType(PauseLayer::kPauseCampaign);
            break;
        case kGameModePuzzle:
            pauseLayer->setPauseType(PauseLayer::kPausePuzzle);
            break;
        case kGameModeBattle:
            pauseLayer->setPauseType(PauseLayer::kPauseBattle);
            break;
        default:
            pauseLayer->setPauseType(PauseLayer::kPauseHome);
            break;
    }
    pauseLayer->showIn(this, 99);
}

void GameLayer::pauseLayerDidExit(PauseLayer*) {
    // This is the counterpart of pause() in pauseGame. Without it the layer would stay stopped,
    // and the isPaused test there would refuse any later pause.
    resume();
}
