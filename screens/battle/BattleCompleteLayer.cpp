#include "screens/battle/BattleCompleteLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "board/DialogButton.h"
#include "board/DialogText.h"
#include "board/ResultScoreBlock.h"
#include "board/RoundExit.h"
#include "data/GameTypes.h"
#include "data/GameUtils.h"
#include "data/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "online/AdsManager.h"
#include "online/Tracking.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"
#include "widgets/ScreenRoutes.h"

using namespace engine;

namespace {
constexpr const char* kBoardPicture = "bg_popup.png";
constexpr ModalLayer::PopTimings kPop{0.1f, 0.25f, 0.2f};
// The board's centre, a fraction of the screen's height: a win leaves room for its crest.
constexpr float kWonBoardY = 0.42f;
constexpr float kLostBoardY = 0.5f;
constexpr float kMessageY = 0.88f;
constexpr const char* kMessageFont = "Charcuterie_Flared.ttf";
constexpr float kMessageSize = 56;
// Between a title and its number, between the two pairs, and around the pairs.
constexpr float kRowGap = 16;
constexpr float kPairGap = 30;
constexpr float kStackGap = 30;
// The title board stands this far above the message.
constexpr float kTitleGap = 10;
// The crest's foot hides this far behind the title board.
constexpr float kCrestOverlap = 40;
constexpr float kGlowTurnSeconds = 6;
constexpr int kParticleZOrder = 5;
constexpr float kPopScale = 1.2f;
constexpr float kPopSeconds = 0.1f;
constexpr const char* kCountKey = "battle_count_up";
// Frame times are floats: a count must not miss its last point by a rounding.
constexpr double kSlack = 1e-6;

float heightOf(const Node* node) {
    return node ? node->getContentSize().height : 0.0f;
}

RefPtr<Sprite> named(const char* picture) {
    auto sprite = pictures::sprite(picture);
    if (sprite) sprite->setName(DialogButton::nameOf(picture));
    return sprite;
}
}  // namespace

RefPtr<BattleCompleteLayer> BattleCompleteLayer::create() {
    auto layer = makeRef<BattleCompleteLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

BattleCompleteLayer::BattleCompleteLayer()
    : ModalLayer("BattleCompleteLayer", Color4B(0, 0, 0, 200)) {
    closesOnBack([this] { okPressed(); });
}

bool BattleCompleteLayer::init() {
    board_ = pictures::panel(kBoardPicture);
    if (!board_) {
        std::fprintf(stderr, "tarnwick: the battle result picture %s is missing\n", kBoardPicture);
        return false;
    }
    AdsManager::getInstance()->resultScreenShown();
    Tracking::trackScreenName("BattleCompleteLayer");
    SoundManager::sharedManager()->stopAllSound();

    const Size visible = Director::getInstance()->getVisibleSize();
    board_->setPosition(Vec2(visible.width / 2, kLostBoardY * visible.height));
    addChild(board_);
    // The button straddles the board's bottom edge, as on the other result boards.
    if (ImageButton* ok = DialogButton::add(board_.get(), DialogButton::kLongFrame, "sp_ok.png",
                                            kTagOK, [this] { okPressed(); })) {
        ok->setPosition(Vec2(board_->getContentSize().width / 2, 0));
        buttonTop_ = ok->getContentSize().height / 2;
    }
    popIn(board_.get(), kPop);
    return true;
}

void BattleCompleteLayer::setGameInfo(int score, int rank, bool won) {
    if (infoSet_) return;
    infoSet_ = true;

    auto message = Label::createWithTTF(won ? kWonMessage : kLostMessage, kMessageFont,
                                        kMessageSize, Size(0, 0), TextHAlignment::Center);
    if (message) {
        message->enableOutline(DialogText::kOutline, 3);
        message->setName("message");
    }
    const float titleBottom = layOutTexts(message.get(), rank);
    const Size visible = Director::getInstance()->getVisibleSize();
    board_->setPositionY((won ? kWonBoardY : kLostBoardY) * visible.height);
    if (won) {
        const float top =
            addTitle("sp_title_complete.png", "sp_titleyouwin.png", 0.65f, titleBottom);
        dressAsWon(top);
    } else {
        addTitle("sp_over_title.png", "sp_titleyoulose.png", 0.5f, titleBottom);
    }

    // Sent now rather than after the count-up: the player may leave before it ends.
    UserManager::getInstance()->pushUserDataToServer();

    score_ = score;
    if (score <= 0 || !scoreLabel_) return;
    step_ = ResultScoreBlock::stepSeconds(score);
    counting_ = true;
    scoreLabel_->runAction(Sequence::create(
        {ScaleTo::create(kPopSeconds, kPopScale), CallFunc::create([this] { startCounting(); })}));
}

float BattleCompleteLayer::layOutTexts(Label* message, int rank) {
    auto scoreTitle = DialogText::title("Your Score:");
    scoreLabel_ = DialogText::number("0");
    auto rankTitle = DialogText::title("Your Rank:");
    auto rankLabel = DialogText::number(std::to_string(rank));
    if (scoreLabel_) scoreLabel_->setName("score");
    if (rankLabel) rankLabel->setName("rank");

    struct Row {
        Label* label;
        float gapBelow;
    };
    const Row rows[] = {{scoreTitle.get(), kRowGap},
                        {scoreLabel_.get(), kPairGap},
                        {rankTitle.get(), kRowGap},
                        {rankLabel.get(), 0}};
    float stack = 0;
    for (const Row& r : rows) stack += heightOf(r.label) + (r.label ? r.gapBelow : 0);

    // The message's centre line is fixed to the board's height, so the board grows until the
    // pairs fit between the message and the button.
    const float messageHalf = heightOf(message) / 2;
    const float below = buttonTop_ + kStackGap + stack + kStackGap + messageHalf;
    Size size = board_->getContentSize();
    size.height = std::max(size.height, std::ceil(below / kMessageY));
    board_->setPreferredSize(size);

    const float middle = size.width / 2;
    const float messageY = kMessageY * size.height;
    if (message) {
        message->setPosition(Vec2(middle, messageY));
        board_->addChild(RefPtr<Node>(message), 1);
    }
    // Room to spare goes evenly above and below the pairs.
    const float roof = messageY - messageHalf - kStackGap;
    const float spare = std::max(0.0f, roof - (buttonTop_ + kStackGap) - stack);
    float y = roof - spare / 2;
    for (const Row& r : rows) {
        if (!r.label) continue;
        const float half = heightOf(r.label) / 2;
        y -= half;
        r.label->setPosition(Vec2(middle, y));
        board_->addChild(RefPtr<Node>(r.label), 1);
        y -= half + r.gapBelow;
    }
    return messageY + messageHalf + kTitleGap;
}

float BattleCompleteLayer::addTitle(const char* board, const char* words, float wordsHeight,
                                    float bottom) {
    auto title = named(board);
    if (!title) return bottom;
    title->setAnchorPoint(Vec2(0.5f, 0));
    title->setPosition(Vec2(board_->getContentSize().width / 2, bottom));
    if (auto inner = named(words)) {
        const Size t = title->getContentSize();
        inner->setPosition(Vec2(t.width / 2, wordsHeight * t.height));
        title->addChild(inner);
    }
    board_->addChild(title, 4);
    return bottom + title->getContentSize().height;
}

void BattleCompleteLayer::dressAsWon(float titleTop) {
    SoundManager::sharedManager()->playSound("sfx_win.m4a");
    const Size visible = Director::getInstance()->getVisibleSize();
    const float middle = board_->getContentSize().width / 2;

    // The crest: the battle picture standing on the title in its laurel, the glow turning
    // behind both.
    auto crest = named("sp_win_battle.png");
    const float foot = titleTop - kCrestOverlap;
    const float centre = foot + heightOf(crest.get()) / 2;
    if (crest) {
        crest->setAnchorPoint(Vec2(0.5f, 0));
        crest->setPosition(Vec2(middle, foot));
        board_->addChild(crest, 3);
    }
    if (auto leaf = named("sp_leaf_complete.png")) {
        leaf->setPosition(Vec2(middle, centre));
        board_->addChild(leaf, 2);
    }
    if (auto glow = named("sp_glow.png")) {
        glow->setPosition(Vec2(middle, centre));
        glow->runAction(RepeatForever::create(RotateBy::create(kGlowTurnSeconds, 360)));
        if (auto bling = named("sp_bling.png")) {
            const Size g = glow->getContentSize();
            bling->setPosition(Vec2(g.width / 2, g.height / 2));
            glow->addChild(bling);
        }
        board_->addChild(glow, -1);
    }
    if (auto sparkle = ParticleSystem::create("particle_texture_finish.plist")) {
        sparkle->setAutoRemoveOnFinish(true);
        sparkle->setPosition(Vec2(0.5f * visible.width, 0.7f * visible.height));
        addChild(sparkle, kParticleZOrder, kTagParticles);
    }
}

void BattleCompleteLayer::startCounting() {
    elapsed_ = 0;
    schedule([this](float dt) { countFor(dt); }, kCountKey);
    countFor(0);  // the first point shows at once, the pauses come after each
}

void BattleCompleteLayer::countFor(float dt) {
    elapsed_ += dt;
    const double due = 1 + std::floor(elapsed_ / step_ + kSlack);
    const int shown = due >= score_ ? score_ : static_cast<int>(due);
    if (shown != displayed_) {
        displayed_ = shown;
        scoreLabel_->setString(GameUtils::formatThousandSeparator(displayed_));
    }
    // The last point keeps its pause too.
    if (elapsed_ + kSlack < score_ * step_) return;
    unschedule(kCountKey);
    scoreLabel_->runAction(Sequence::create(
        {ScaleTo::create(kPopSeconds, 1), CallFunc::create([this] { counting_ = false; })}));
}

void BattleCompleteLayer::okPressed() {
    if (isClosing()) return;
    // A second press under the curtain changes nothing: RoundExit raises one curtain only.
    RoundExit::leaveTo(this, SceneRoute::BattleLobby, -1, kGameModeBattle, nullptr);
}
