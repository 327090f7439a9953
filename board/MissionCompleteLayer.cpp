#include "board/MissionCompleteLayer.h"

#include <string>

#include "board/DialogButton.h"
#include "board/DialogText.h"
#include "board/RoundExit.h"
#include "data/NotificationNames.h"
#include "data/PuzzlesModel.h"
#include "data/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Value.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/storage/FileUtils.h"
#include "online/AdsManager.h"
#include "online/NativeBridge.h"
#include "online/Tracking.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"
#include "widgets/ScreenRoutes.h"

using namespace engine;

namespace {
constexpr ModalLayer::PopTimings kPop{0.1f, 0.25f, 0.2f};
constexpr float kWonBoardHeight = 0.42f;
constexpr float kFailedBoardHeight = 0.48f;
// The long buttons stand this far either side of the centre line, above the share button.
constexpr float kSideGap = 20;
constexpr float kAboveShare = 50;
constexpr float kGlowAboveBoard = 100;
constexpr float kGlowTurnSeconds = 6;
constexpr int kLoginRankingZOrder = 10;
constexpr int kParticleZOrder = 5;
constexpr ResultScoreBlock::Layout kScoreLayout{0.86f, 0.9f, 10};
}  // namespace

RefPtr<MissionCompleteLayer> MissionCompleteLayer::create() {
    auto layer = makeRef<MissionCompleteLayer>();
    layer->init();
    return layer;
}

MissionCompleteLayer::MissionCompleteLayer()
    : ModalLayer("MissionCompleteLayer", Color4B(0, 0, 0, 200)) {}

void MissionCompleteLayer::init() {
    AdsManager::getInstance()->resultScreenShown();
    Tracking::trackScreenName("MissionCompleteLayer");

    const Size visible = Director::getInstance()->getVisibleSize();
    board_ = pictures::panel("bg_popup.png");
    boardNode_ = this;
    boardSize_ = visible;
    if (board_) {
        board_->setPosition(Vec2(visible.width / 2, kWonBoardHeight * visible.height));
        addChild(board_);
        boardNode_ = board_.get();
        boardSize_ = board_->getContentSize();
    }
    const float middle = boardSize_.width / 2;

    float shareTop = 0;
    share_ = DialogButton::add(boardNode_, DialogButton::kShortFrame, "sp_share.png", kTagShare,
                               [this] { sharePressed(); });
    if (share_) {
        share_->setPosition(Vec2(middle, 0));
        shareTop = share_->getContentSize().height / 2;
    }
    // Its icon and name follow the result (setGameInfo).
    next_ = DialogButton::add(boardNode_, DialogButton::kLongFrame, "sp_back.png", kTagNext,
                              [this] { nextPressed(); });
    if (next_) {
        next_->setAnchorPoint(Vec2(0, 0));
        next_->setPosition(Vec2(middle + kSideGap, shareTop + kAboveShare));
    }
    if (ImageButton* replay =
            DialogButton::add(boardNode_, DialogButton::kLongFrame, "sp_replay.png", kTagReplay,
                              [this] { replayPressed(); })) {
        replay->setAnchorPoint(Vec2(1, 0));
        replay->setPosition(Vec2(middle - kSideGap, shareTop + kAboveShare));
    }

    observe(NotificationNames::kLoginToGame, [this](const Value&) {
        ScreenRoutes::openDialog(DialogRoute::Ranking, this, kLoginRankingZOrder,
                                 {{"mode", Value(static_cast<int>(mode_))}});
    });

    if (board_) popIn(board_.get(), kPop);
}

void MissionCompleteLayer::setGameInfo(kGameMode mode, int score, float, int, bool success,
                                       PuzzlesModel* model) {
    if (scoreBlock_) return;
    mode_ = mode;
    success_ = success;
    model_ = model;
    if (success) {
        dressAsWon();
    } else {
        dressAsFailed();
    }

    scoreBlock_ = ResultScoreBlock::create(boardSize_, kScoreLayout);
    boardNode_->addChild(scoreBlock_, 1);
    UserManager* user = UserManager::getInstance();
    const int best = user->getBestScoreForGame(mode, model ? model->getID() : 0);
    scoreBlock_->show(score, best, success && score == best);
    // Sent now rather than after the count-up: the player may leave before it ends.
    user->pushUserDataToServer();
}

void MissionCompleteLayer::dressAsWon() {
    SoundManager::sharedManager()->playSound("sfx_win.m4a");
    const Size visible = Director::getInstance()->getVisibleSize();
    const float middle = boardSize_.width / 2;

    if (auto glow = pictures::sprite("sp_glow.png")) {
        glow->setPosition(Vec2(middle, boardSize_.height + kGlowAboveBoard));
        glow->runAction(RepeatForever::create(RotateBy::create(kGlowTurnSeconds, 360)));
        if (auto bling = pictures::sprite("sp_bling.png")) {
            const Size g = glow->getContentSize();
            bling->setPosition(Vec2(g.width / 2, g.height / 2));
            glow->addChild(bling);
        }
        boardNode_->addChild(glow, -1);
    }
    if (auto sparkle = ParticleSystem::create("particle_texture_finish.plist")) {
        sparkle->setAutoRemoveOnFinish(true);
        sparkle->setPosition(Vec2(0.5f * visible.width, 0.7f * visible.height));
        addChild(sparkle, kParticleZOrder, kTagParticles);
    }

    const bool puzzle = mode_ == kGameModePuzzle;
    if (auto leaf = pictures::sprite("sp_leaf_complete.png")) {
        leaf->setPosition(Vec2(middle, 0.94f * boardSize_.height));
        boardNode_->addChild(leaf, 2);
    }
    if (auto plate = pictures::sprite("sp_complete_number.png")) {
        const Size p = plate->getContentSize();
        plate->setPosition(Vec2(middle, 0.94f * boardSize_.height));
        if (auto words =
                pictures::sprite(puzzle ? "sp_puzzle_complete.png" : "sp_level_complete.png")) {
            words->setAnchorPoint(Vec2(0.5f, 1));
            words->setPosition(Vec2(p.width / 2, 0.8f * p.height));
            plate->addChild(words);
        }
        const std::string level = std::to_string(model_ ? model_->getID() : 0);
        if (auto number = Label::createWithTTF(level, DialogText::kFont, 85, Size(0, 0),
                                               TextHAlignment::Center)) {
            number->setTextColor(DialogText::kTitleColor);
            number->setPosition(Vec2(p.width / 2, 0.31f * p.height));
            plate->addChild(number);
        }
        boardNode_->addChild(plate, 3);
    }
    DialogButton::setIcon(next_, mode_ == kGameModeCampaign ? "sp_next.png" : "sp_back.png");
    addTitle("sp_title_complete.png", "sp_complete.png", 0.65f);
}

void MissionCompleteLayer::dressAsFailed() {
    SoundManager::sharedManager()->playSound("sfx_lose.m4a");
    if (share_) share_->setVisible(false);
    if (board_) {
        board_->setPositionY(kFailedBoardHeight * Director::getInstance()->getVisibleSize().height);
    }
    DialogButton::setIcon(next_, "sp_back.png");
    addTitle("sp_over_title.png", "sp_game_over.png", 0.5f);
}

void MissionCompleteLayer::addTitle(const char* ribbon, const char* words, float wordsHeight) {
    auto title = pictures::sprite(ribbon);
    if (!title) return;
    title->setPosition(Vec2(boardSize_.width / 2, boardSize_.height));
    if (auto inner = pictures::sprite(words)) {
        const Size t = title->getContentSize();
        inner->setPosition(Vec2(t.width / 2, wordsHeight * t.height));
        title->addChild(inner);
    }
    boardNode_->addChild(title, 4);
}

void MissionCompleteLayer::replayPressed() {
    if (isClosing()) return;
    RoundExit::replayForALife(this, mode_, model_);
}

void MissionCompleteLayer::nextPressed() {
    if (isClosing()) return;
    if (mode_ == kGameModePuzzle) {
        RoundExit::leaveTo(this, SceneRoute::PuzzlesScreen, -1, mode_, model_);
    } else if (mode_ == kGameModeCampaign) {
        const int focus = success_ && model_ ? model_->getID() + 1 : -1;
        RoundExit::leaveTo(this, SceneRoute::CampaignMap, focus, mode_, model_);
    } else {
        RoundExit::leaveTo(this, SceneRoute::HomeMenu, -1, mode_, model_);
    }
}

void MissionCompleteLayer::sharePressed() {
    // The button is hidden on a failed level; this guards a call from elsewhere.
    if (isClosing() || !success_) return;
    const std::string name = model_ ? model_->getName() : std::string();
    const std::string description = model_ ? model_->getDescription() : std::string();
    NativeBridge::getInstance()->send(
        "sharePassLevel",
        Value(ValueDict{
            {"description", Value(description)},
            {"img", Value(FileUtils::getInstance()->fullPathForFilename("btn_green.png"))},
            {"title", Value("Pass Puzzle: " + name)}}));
}
