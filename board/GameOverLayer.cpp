/*
 * Builds the end-of-round dialog and handles its ways out. init stacks the buttons from the
 * board's bottom edge upwards before any score is known; setGameInfo later adds the score block
 * and records the result. The replay and back handlers pass the mode and model kept by setGameInfo
 * on to RoundExit, and do nothing once the dialog is closing. Without its picture board_ is null
 * and boardNode_ points to the layer itself, so the pieces still have a parent.
 */
#include "board/GameOverLayer.h"

#include <algorithm>
#include <cmath>

#include "board/DialogButton.h"
#include "board/RoundExit.h"
#include "data/NotificationNames.h"
#include "data/SoundManager.h"
#include "engine/base/Value.h"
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
// The buttons stand this far from the centre line and from each other.
constexpr float kGap = 30;
// The "Score" title keeps this much clear under the title ribbon.
constexpr float kUnderRibbon = 12;
// A ranking opened by a finished login sits under any dialog opened from this one.
constexpr int kLoginRankingZOrder = 10;
// The first value is titleY, the title's height as a share of the board's height: 0.88 leaves 12%
// of the board above it. The other two place the badge.
constexpr ResultScoreBlock::Layout kScoreLayout{0.88f, 0.88f, -10};
}  // namespace

RefPtr<GameOverLayer> GameOverLayer::create() {
    auto layer = makeRef<GameOverLayer>();
    layer->init();
    return layer;
}

GameOverLayer::GameOverLayer() : ModalLayer("GameOverLayer", Color4B(0, 0, 0, 200)) {
    closesOnBack([this] { backPressed(); });
}

void GameOverLayer::init() {
    AdsManager::getInstance()->resultScreenShown();
    Tracking::trackScreenName("GameOverLayer");
    // Silences the round before the losing sound, which init plays further down; in the other
    // order this call would cut that sound off.
    SoundManager::sharedManager()->stopAllSound();

    const Size visible = Director::getInstance()->getVisibleSize();
    board_ = pictures::panel("bg_popup.png");
    boardNode_ = this;
    Size boardSize = visible;
    if (board_) {
        board_->setPosition(Vec2(visible.width / 2, visible.height / 2));
        addChild(board_);
        boardNode_ = board_.get();
        boardSize = board_->getContentSize();
    }
    const float middle = boardSize.width / 2;

    float shortTop = 0;
    if (ImageButton* share =
            DialogButton::add(boardNode_, DialogButton::kShortFrame, "sp_share.png", kTagShare,
                              [this] { captureWithCallback(); })) {
        // Anchored at the middle of its right side: the button ends kGap left of the centre line,
        // and half its height hangs below the board's bottom edge.
        share->setAnchorPoint(Vec2(1, 0.5f));
        share->setPosition(Vec2(middle - kGap, 0));
        shortTop = share->getContentSize().height / 2;
    }
    if (ImageButton* ranking =
            DialogButton::add(boardNode_, DialogButton::kShortFrame, "sp_ranking_over.png",
                              kTagRanking, [this] { rankingPressed(); })) {
        ranking->setAnchorPoint(Vec2(0, 0.5f));
        ranking->setPosition(Vec2(middle + kGap, 0));
        shortTop = ranking->getContentSize().height / 2;
    }
    // nextY climbs with each button that exists, so a missing one leaves no hole. With short
    // buttons 80 high it starts at 40 + 30 = 70, and a back button 100 high moves it to 200.
    float nextY = shortTop + kGap;
    if (ImageButton* back = DialogButton::add(boardNode_, DialogButton::kLongFrame, "sp_back.png",
                                              kTagBack, [this] { backPressed(); })) {
        back->setAnchorPoint(Vec2(0.5f, 0));
        back->setPosition(Vec2(middle, nextY));
        nextY += back->getContentSize().height + kGap;
    }
    if (ImageButton* replay =
            DialogButton::add(boardNode_, DialogButton::kLongFrame, "sp_replay.png", kTagReplay,
                              [this] { replayPressed(); })) {
        replay->setAnchorPoint(Vec2(0.5f, 0));
        replay->setPosition(Vec2(middle, nextY));
        nextY += replay->getContentSize().height + kGap;
    }

    auto ribbon = pictures::sprite("sp_over_title.png");
    if (board_) {
        // The picture's own height may leave no room for the score between the ribbon and the
        // buttons: the board then grows (the buttons stand on its bottom edge and stay put).
        const ResultScoreBlock::Reach reach = ResultScoreBlock::reach();
        const float ribbonHalf = ribbon ? ribbon->getContentSize().height / 2 : 0;
        const float titleY = kScoreLayout.titleY;
        // Each bound is the height at which one gap just closes. The title stands at titleY *
        // height, so its lower reach needs titleY * height - below >= nextY, and its upper reach
        // needs (1 - titleY) * height to hold half the ribbon, the clear space and reach.above.
        // With nextY 400 and below 216 the first bound is 616 / 0.88 = 700.
        const float height =
            std::ceil(std::max({boardSize.height, (nextY + reach.below) / titleY,
                                (ribbonHalf + kUnderRibbon + reach.above) / (1 - titleY)}));
        boardSize.height = height;
        board_->setPreferredSize(boardSize);
    }
    if (ribbon) {
        // Centred on the top edge, so this has to wait until the board has its final height.
        ribbon->setPosition(Vec2(middle, boardSize.height));
        boardNode_->addChild(ribbon, 2);
        if (auto words = pictures::sprite("sp_game_over.png")) {
            const Size r = ribbon->getContentSize();
            words->setPosition(Vec2(r.width / 2, r.height / 2));
            ribbon->addChild(words);
        }
    }

    SoundManager::sharedManager()->playSound("sfx_lose.m4a");

    // mode_ is read when the login finishes, not here, so the ranking follows the mode setGameInfo
    // has stored by then.
    observe(NotificationNames::kLoginToGame, [this](const Value&) {
        ScreenRoutes::openDialog(DialogRoute::Ranking, this, kLoginRankingZOrder,
                                 {{"mode", Value(static_cast<int>(mode_))}});
    });

    if (board_) popIn(board_.get(), kPop);
}

void GameOverLayer::setGameInfo(kGameMode mode, int score, float, int, PuzzlesModel* model) {
    // The score block also marks the call as done; a second call would record the score again and
    // add a second block.
    if (scoreBlock_) return;
    mode_ = mode;
    model_ = model;
    scoreBlock_ = ResultScoreBlock::create(
        boardNode_ == this ? getContentSize() : boardNode_->getContentSize(), kScoreLayout);
    boardNode_->addChild(scoreBlock_, 1);

    UserManager* user = UserManager::getInstance();
    // Recorded before the best is read, so the best already takes this round into account. A round
    // that only equals the old best passes the test below too.
    user->updateScore(score, mode, true);
    const int best = user->getBestScoreForGame(mode, 1);
    scoreBlock_->show(score, best, score == best);
    // Sent now rather than after the count-up: the player may leave before it ends.
    user->pushUserDataToServer();
}

void GameOverLayer::replayPressed() {
    if (isClosing()) return;
    // A second press during the closing would start another way out.
    if (mode_ == kGameModeEndless) {
        RoundExit::playAgain(this, mode_, model_);
    } else {
        RoundExit::replayForALife(this, mode_, model_);
    }
}

void GameOverLayer::backPressed() {
    if (isClosing()) return;
    const SceneRoute route =
        mode_ == kGameModePuzzle ? SceneRoute::PuzzlesScreen : SceneRoute::HomeMenu;
    RoundExit::leaveTo(this, route, -1, mode_, model_);
}

void GameOverLayer::rankingPressed() {
    if (isClosing()) return;
    SoundManager::sharedManager()->playSound(kClickSound);
    if (UserManager::getInstance()->getIsLogin()) {
        ScreenRoutes::openDialog(DialogRoute::Ranking, this, kZOrder, {{"mode", Value(0)}});
    } else {
        // Once this login goes through, the observer set up in init opens the ranking.
        ScreenRoutes::openDialog(DialogRoute::Connect, this, kZOrder);
    }
}

void GameOverLayer::captureWithCallback() {
    const std::string path = FileUtils::getInstance()->getWritablePath() + kShareFile;
    // alive_ goes with the layer, so an expired copy means `this` is gone too. The call-back must
    // test it before it touches any member.
    std::weak_ptr<int> alive = alive_;
    Director::getInstance()->captureScreen(
        path, [this, alive](bool succeeded, const std::string& written) {
            if (alive.expired()) return;
            afterCaptured(succeeded, written);
        });
}

void GameOverLayer::afterCaptured(bool succeeded, const std::string& path) {
    if (!succeeded) return;
    NativeBridge::getInstance()->send("ShareImageFBSelector",
                                      Value(ValueDict{{"img_to_share", Value(path)}}));
}
