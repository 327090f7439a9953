/*
 * Builds the result dialog of a level or puzzle in two stages. init places the board and its
 * buttons while the result is still unknown; setGameInfo then stores mode, result and model, fits
 * the board's height, dresses it as won or failed and adds the score. The stages share boardNode_,
 * boardSize_ and buttonsTop_, so the buttons must be measured before fitBoard runs, and whatever
 * hangs from the top edge must wait until after it. The button handlers choose the way out from
 * the stored values.
 */
#include "board/MissionCompleteLayer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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
// The board's height on the screen, as a share of the visible height. init uses the won value, and
// dressAsFailed moves the board up to the other one.
constexpr float kWonBoardHeight = 0.42f;
constexpr float kFailedBoardHeight = 0.48f;
// The long buttons stand this far either side of the centre line, above the share button.
constexpr float kSideGap = 20;
constexpr float kAboveShare = 50;
// The score stack keeps this much clear of what hangs from the board's top and of the buttons.
constexpr float kStackGap = 30;
// The level's badge and its laurel hang at this fraction of the board's height.
constexpr float kBadgeHeight = 0.94f;
constexpr const char* kWonRibbon = "sp_title_complete.png";
constexpr const char* kFailedRibbon = "sp_over_title.png";
constexpr const char* kLeaf = "sp_leaf_complete.png";
constexpr const char* kBadge = "sp_complete_number.png";
constexpr float kGlowAboveBoard = 100;
constexpr float kGlowTurnSeconds = 6;
constexpr int kLoginRankingZOrder = 10;
constexpr int kParticleZOrder = 5;
constexpr float kBadgeX = 0.9f;
constexpr float kBadgeDy = 10;

// Loads the picture only to measure it. A missing one counts as 0, so fitBoard keeps no room for a
// piece that will not show.
float halfHeightOf(const char* picture) {
    auto sprite = pictures::sprite(picture);
    return sprite ? sprite->getContentSize().height / 2 : 0;
}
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
    // Without the board picture the layer carries the pieces, and the visible size stands in for
    // the board's.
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
        // Only the upper half of the button counts, as the rest hangs below the board's bottom
        // edge.
        shareTop = share_->getContentSize().height / 2;
    }
    // Its icon and name follow the result (setGameInfo).
    next_ = DialogButton::add(boardNode_, DialogButton::kLongFrame, "sp_back.png", kTagNext,
                              [this] { nextPressed(); });
    ImageButton* replay = DialogButton::add(boardNode_, DialogButton::kLongFrame, "sp_replay.png",
                                            kTagReplay, [this] { replayPressed(); });
    // Side by side, both long frames shrink alike until each fits its half of the board.
    const ImageButton* sample = next_ ? next_ : replay;
    const float longWidth = sample ? sample->getContentSize().width : 0;
    // Each half of the board holds one long button with kSideGap on both sides. On a board 500
    // wide, middle is 250 and room is 210, so a frame 280 wide is scaled by 0.75 and one 200 wide
    // stays at 1.
    const float room = middle - 2 * kSideGap;
    const float scale = longWidth > room ? room / longWidth : 1;
    const float longY = shareTop + kAboveShare;
    // Starts at the share button's top so that it holds even when neither long button exists. The
    // loop multiplies by the scale because the content size does not include it.
    buttonsTop_ = shareTop;
    for (ImageButton* b : {next_, replay}) {
        if (!b) continue;
        b->setScale(scale);
        buttonsTop_ = std::max(buttonsTop_, longY + scale * b->getContentSize().height);
    }
    if (next_) {
        // Both long buttons are anchored at their inner bottom corner, so scaling pulls in their
        // outer sides and leaves the gap at the centre line as it is.
        next_->setAnchorPoint(Vec2(0, 0));
        next_->setPosition(Vec2(middle + kSideGap, longY));
    }
    if (replay) {
        replay->setAnchorPoint(Vec2(1, 0));
        replay->setPosition(Vec2(middle - kSideGap, longY));
    }

    // mode_ is read when the login finishes, so the ranking is that of the mode stored by then.
    observe(NotificationNames::kLoginToGame, [this](const Value&) {
        ScreenRoutes::openDialog(DialogRoute::Ranking, this, kLoginRankingZOrder,
                                 {{"mode", Value(static_cast<int>(mode_))}});
    });

    if (board_) popIn(board_.get(), kPop);
}

void MissionCompleteLayer::setGameInfo(kGameMode mode, int score, float, int, bool success,
                                       PuzzlesModel* model) {
    // The score block marks the dialog as filled; a second call would hang another set of pieces
    // on the board.
    if (scoreBlock_) return;
    mode_ = mode;
    success_ = success;
    model_ = model;
    // fitBoard reads success_ and changes boardSize_, so the result is stored before it and the
    // pieces are placed after it.
    const float titleY = fitBoard();
    if (success) {
        dressAsWon();
    } else {
        dressAsFailed();
    }

    scoreBlock_ =
        ResultScoreBlock::create(boardSize_, ResultScoreBlock::Layout{titleY, kBadgeX, kBadgeDy});
    boardNode_->addChild(scoreBlock_, 1);
    UserManager* user = UserManager::getInstance();
    // This dialog reads the best but records no score itself. The badge therefore marks a new best
    // only if the record already holds this round's score.
    const int best = user->getBestScoreForGame(mode, model ? model->getID() : 0);
    scoreBlock_->show(score, best, success && score == best);
    // Sent now rather than after the count-up: the player may leave before it ends.
    user->pushUserDataToServer();
}

// Returns the score title's height as a share of the board's height, the unit the score block's
// layout takes. It first grows the board to the height its pieces need, then centres the score
// stack in the room between the hanging pieces and the buttons.
float MissionCompleteLayer::fitBoard() {
    // What hangs from the top edge, as a share of the board's height plus a fixed part: the
    // ribbon, and on a won level the badge with the level's number and its laurel under it.
    struct Hanging {
        float share;
        float fixed;
    };
    // The ribbon is centred on the top edge, so just half its height hangs down and its share is
    // 0. The badge and laurel are centred at 0.94 of the height, which adds 6% of the board to
    // their half height.
    std::vector<Hanging> hanging{{0, halfHeightOf(success_ ? kWonRibbon : kFailedRibbon)}};
    if (success_) {
        for (const char* p : {kBadge, kLeaf}) {
            hanging.push_back({1 - kBadgeHeight, halfHeightOf(p)});
        }
    }
    const ResultScoreBlock::Reach reach = ResultScoreBlock::reach();
    const float stack = kStackGap + reach.above + reach.below + kStackGap;
    if (board_) {
        // The board grows until the score stack fits between those and the buttons; the buttons
        // stand on its bottom edge and stay put.
        float height = boardSize_.height;
        for (const Hanging& h : hanging) {
            // Solves height - share * height - fixed >= buttonsTop_ + stack for the height. With
            // buttonsTop_ 300, a stack of 540 and a badge of half height 100, that is 940 / 0.94 =
            // 1000.
            height = std::max(height, (buttonsTop_ + stack + h.fixed) / (1 - h.share));
        }
        boardSize_.height = std::ceil(height);
        board_->setPreferredSize(boardSize_);
    }
    float hang = 0;
    // Measured again at the final height, because the share part grows with the board: at 1000
    // that badge reaches down 60 + 100 = 160.
    for (const Hanging& h : hanging) hang = std::max(hang, h.share * boardSize_.height + h.fixed);
    // Room to spare goes evenly above and below the stack.
    const float spare = std::max(0.0f, boardSize_.height - hang - buttonsTop_ - stack);
    // Counts down from the top edge: hanging pieces, clear gap, half the spare room, then the
    // block's upper reach. With height 1000, hang 160, no spare and reach.above 200 the title
    // stands at 610, which returns 0.61.
    const float titleY = boardSize_.height - hang - kStackGap - spare / 2 - reach.above;
    return boardSize_.height > 0 ? titleY / boardSize_.height : 0;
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
        // The order on the board is glow -1, score block 1, laurel 2, badge 3 and title ribbon 4,
        // so each later piece covers the ones before it where they overlap.
        boardNode_->addChild(glow, -1);
    }
    if (auto sparkle = ParticleSystem::create("particle_texture_finish.plist")) {
        sparkle->setAutoRemoveOnFinish(true);
        // The particles belong to the layer, not the board, so they are placed by the screen's
        // size and the board's pop-in leaves them alone.
        sparkle->setPosition(Vec2(0.5f * visible.width, 0.7f * visible.height));
        addChild(sparkle, kParticleZOrder, kTagParticles);
    }

    const bool puzzle = mode_ == kGameModePuzzle;
    if (auto leaf = pictures::sprite(kLeaf)) {
        leaf->setPosition(Vec2(middle, kBadgeHeight * boardSize_.height));
        boardNode_->addChild(leaf, 2);
    }
    if (auto plate = pictures::sprite(kBadge)) {
        const Size p = plate->getContentSize();
        plate->setPosition(Vec2(middle, kBadgeHeight * boardSize_.height));
        if (auto words =
                pictures::sprite(puzzle ? "sp_puzzle_complete.png" : "sp_level_complete.png")) {
            // Hung by their top edge at 80% of the plate, so a taller picture grows down towards
            // the number and not out of the plate.
            words->setAnchorPoint(Vec2(0.5f, 1));
            words->setPosition(Vec2(p.width / 2, 0.8f * p.height));
            plate->addChild(words);
        }
        // Without a model the badge shows 0.
        const std::string level = std::to_string(model_ ? model_->getID() : 0);
        if (auto number = Label::createWithTTF(level, DialogText::kFont, 85, Size(0, 0),
                                               TextHAlignment::Center)) {
            number->setTextColor(DialogText::kTitleColor);
            number->setPosition(Vec2(p.width / 2, 0.31f * p.height));
            plate->addChild(number);
        }
        boardNode_->addChild(plate, 3);
    }
    // Only the campaign has a level to go on to; in the other modes nextPressed leads back to a
    // menu.
    DialogButton::setIcon(next_, mode_ == kGameModeCampaign ? "sp_next.png" : "sp_back.png");
    addTitle(kWonRibbon, "sp_complete.png", 0.65f);
}

void MissionCompleteLayer::dressAsFailed() {
    SoundManager::sharedManager()->playSound("sfx_lose.m4a");
    // Hidden, not removed: buttonsTop_ still counts it, so the long buttons and the score keep
    // their distances.
    if (share_) share_->setVisible(false);
    if (board_) {
        board_->setPositionY(kFailedBoardHeight * Director::getInstance()->getVisibleSize().height);
    }
    DialogButton::setIcon(next_, "sp_back.png");
    addTitle(kFailedRibbon, "sp_game_over.png", 0.5f);
}

void MissionCompleteLayer::addTitle(const char* ribbon, const char* words, float wordsHeight) {
    auto title = pictures::sprite(ribbon);
    if (!title) return;
    // Uses the fitted height, so the ribbon sits on the final top edge. wordsHeight is a share of
    // the ribbon's own height: 0.5 centres the words and 0.65 lifts them above its middle.
    title->setPosition(Vec2(boardSize_.width / 2, boardSize_.height));
    if (auto inner = pictures::sprite(words)) {
        const Size t = title->getContentSize();
        inner->setPosition(Vec2(t.width / 2, wordsHeight * t.height));
        title->addChild(inner);
    }
    boardNode_->addChild(title, 4);
}

void MissionCompleteLayer::replayPressed() {
    // Keeps a second press during the closing from starting another way out.
    if (isClosing()) return;
    RoundExit::replayForALife(this, mode_, model_);
}

void MissionCompleteLayer::nextPressed() {
    if (isClosing()) return;
    if (mode_ == kGameModePuzzle) {
        RoundExit::leaveTo(this, SceneRoute::PuzzlesScreen, -1, mode_, model_);
    } else if (mode_ == kGameModeCampaign) {
        // The map is pointed at the level after a won one: winning 12 gives 13. A failed level or
        // a missing model gives -1, the value the other routes pass as well.
        const int focus = success_ && model_ ? model_->getID() + 1 : -1;
        RoundExit::leaveTo(this, SceneRoute::CampaignMap, focus, mode_, model_);
    } else {
        RoundExit::leaveTo(this, SceneRoute::HomeMenu, -1, mode_, model_);
    }
}

void MissionCompleteLayer::sharePressed() {
    // The button is hidden on a failed level; this guards a call from elsewhere.
    if (isClosing() || !success_) return;
    // Without a model both texts are empty, and the shared title is only its fixed part.
    const std::string name = model_ ? model_->getName() : std::string();
    const std::string description = model_ ? model_->getDescription() : std::string();
    NativeBridge::getInstance()->send(
        "sharePassLevel",
        Value(ValueDict{
            {"description", Value(description)},
            {"img", Value(FileUtils::getInstance()->fullPathForFilename("btn_green.png"))},
            {"title", Value("Pass Puzzle: " + name)}}));
}
