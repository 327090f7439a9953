#include "board/ResultScoreBlock.h"

#include <algorithm>
#include <cmath>

#include "board/DialogText.h"
#include "data/GameUtils.h"
#include "engine/actions/Actions.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {
constexpr const char* kCountKey = "result_count_up";
constexpr float kScoreBelowTitle = 70;
constexpr float kBestBelowScore = 50;
constexpr float kPopScale = 1.2f;
constexpr float kPopSeconds = 0.1f;
constexpr float kPlateScaleY = 0.8f;
constexpr float kBadgeStartScale = 4;
constexpr float kBadgeSeconds = 0.25f;
// Frame times are floats: a count must not miss its last point by a rounding.
constexpr double kSlack = 1e-6;
}  // namespace

RefPtr<ResultScoreBlock> ResultScoreBlock::create(Size board, Layout layout) {
    return makeRef<ResultScoreBlock>(board, layout);
}

ResultScoreBlock::ResultScoreBlock(Size board, Layout layout) : layout_(layout) {
    setAnchorPoint(Vec2(0, 0));
    setContentSize(board);
    const float middle = board.width / 2;
    const float titleY = layout.titleY * board.height;
    scoreY_ = titleY - kScoreBelowTitle;

    if (auto title = DialogText::title("Score")) {
        title->setPosition(Vec2(middle, titleY));
        addChild(title);
    }
    if (auto plate = pictures::panel("sp_score.png")) {
        plate->setPosition(Vec2(middle, scoreY_));
        plate->setScaleY(kPlateScaleY);
        addChild(plate, 0, kTagScorePlate);
    }
    float belowScore = scoreY_;
    scoreLabel_ = DialogText::number("0");
    if (scoreLabel_) {
        scoreLabel_->setPosition(Vec2(middle, scoreY_));
        addChild(scoreLabel_, 1);
        belowScore -= scoreLabel_->getContentSize().height / 2;
    }
    float bestY = belowScore - kBestBelowScore;
    if (auto title = DialogText::title("Best Score")) {
        title->setAnchorPoint(Vec2(0.5f, 1));
        title->setPosition(Vec2(middle, bestY));
        addChild(title);
        bestY -= title->getContentSize().height;
    }
    bestLabel_ = DialogText::number("0");
    if (bestLabel_) {
        bestLabel_->setAnchorPoint(Vec2(0.5f, 1));
        bestLabel_->setPosition(Vec2(middle, bestY));
        addChild(bestLabel_);
    }
}

double ResultScoreBlock::stepSeconds(int score) {
    return std::min(2.0 / std::max(score, 1), 0.02);
}

void ResultScoreBlock::show(int score, int best, bool badge) {
    if (bestLabel_) bestLabel_->setString(GameUtils::formatThousandSeparator(best));
    score_ = score;
    badge_ = badge;
    if (score <= 0) return;
    step_ = stepSeconds(score);
    counting_ = true;
    runAction(Sequence::create(
        {CallFunc::create([this] {
             if (scoreLabel_) scoreLabel_->runAction(ScaleTo::create(kPopSeconds, kPopScale));
         }),
         DelayTime::create(kPopSeconds), CallFunc::create([this] { startCounting(); })}));
}

void ResultScoreBlock::startCounting() {
    elapsed_ = 0;
    schedule([this](float dt) { countFor(dt); }, kCountKey);
    countFor(0);  // the first point shows at once, the pauses come after each
}

void ResultScoreBlock::countFor(float dt) {
    elapsed_ += dt;
    const double due = 1 + std::floor(elapsed_ / step_ + kSlack);
    const int shown = due >= score_ ? score_ : static_cast<int>(due);
    if (shown != displayed_) {
        displayed_ = shown;
        if (scoreLabel_) scoreLabel_->setString(GameUtils::formatThousandSeparator(displayed_));
    }
    // The last point keeps its pause too.
    if (elapsed_ + kSlack < score_ * step_) return;
    unschedule(kCountKey);
    if (scoreLabel_) scoreLabel_->runAction(ScaleTo::create(kPopSeconds, 1));
    runAction(Sequence::create({DelayTime::create(kPopSeconds), CallFunc::create([this] {
                                    counting_ = false;
                                    showBadge();
                                })}));
}

void ResultScoreBlock::showBadge() {
    if (!badge_) return;
    auto badge = pictures::sprite("sp_new_highscore.png");
    if (!badge) return;
    badge->setPosition(Vec2(layout_.badgeX * getContentSize().width, scoreY_ + layout_.badgeDy));
    badge->setScale(kBadgeStartScale);
    badge->runAction(ScaleTo::create(kBadgeSeconds, 1));
    addChild(badge, 2, kTagBadge);
}
