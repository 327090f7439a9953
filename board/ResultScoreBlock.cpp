/*
 * Stacks the score pieces once in the constructor, then plays the result as a chain. show() sets
 * the best score and enlarges the score label, startCounting() begins a per-frame schedule,
 * countFor() moves the number on, and at the end the label shrinks back and showBadge() may drop
 * the badge. The number shown is worked out from the elapsed time, not from the number of frames,
 * so a slow frame skips points instead of lengthening the count. Pieces whose picture or font is
 * missing are left out of the stack.
 */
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
// The score row's centre stands at least this far under the title's, and never so close that
// the two touch.
constexpr float kScoreBelowTitle = 70;
constexpr float kRowGap = 16;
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

    auto title = DialogText::title("Score");
    auto plate = pictures::panel("sp_score.png");
    scoreLabel_ = DialogText::number("0");
    auto bestTitle = DialogText::title("Best Score");
    bestLabel_ = DialogText::number("0");
    // A missing piece counts as height 0, so the rest closes up around it.
    const auto heightOf = [](const Node* n, float scaleY = 1) {
        return n ? n->getContentSize().height * scaleY : 0.0f;
    };
    const float titleHalf = heightOf(title.get()) / 2;
    // The score row is as tall as the larger of the plate and the number on it.
    const float rowHalf =
        std::max(heightOf(plate.get(), kPlateScaleY), heightOf(scoreLabel_.get())) / 2;
    // With half heights of 20 for the title and 30 for the row, 20 + 16 + 30 = 66 and the minimum
    // of 70 holds; a row half of 40 gives 76 and pushes the score down.
    scoreY_ = titleY - std::max(kScoreBelowTitle, titleHalf + kRowGap + rowHalf);

    if (title) {
        title->setPosition(Vec2(middle, titleY));
        addChild(title);
    }
    if (plate) {
        plate->setPosition(Vec2(middle, scoreY_));
        plate->setScaleY(kPlateScaleY);
        addChild(plate, 0, kTagScorePlate);
    }
    if (scoreLabel_) {
        scoreLabel_->setPosition(Vec2(middle, scoreY_));
        addChild(scoreLabel_, 1);
    }
    // From here y is the top edge of the next piece: the best title and number are anchored at
    // their top, and each lowers y by its own height.
    float y = scoreY_ - rowHalf - kBestBelowScore;
    if (bestTitle) {
        bestTitle->setAnchorPoint(Vec2(0.5f, 1));
        bestTitle->setPosition(Vec2(middle, y));
        addChild(bestTitle);
        y -= heightOf(bestTitle.get());
    }
    if (bestLabel_) {
        bestLabel_->setAnchorPoint(Vec2(0.5f, 1));
        bestLabel_->setPosition(Vec2(middle, y));
        addChild(bestLabel_);
        y -= heightOf(bestLabel_.get());
    }
    // Both values are distances from the title's line, so the board's height cancels out; reach()
    // relies on this when it measures with an empty board.
    reach_ = Reach{std::max(titleHalf, scoreY_ + rowHalf - titleY), titleY - y};
}

ResultScoreBlock::Reach ResultScoreBlock::reach() {
    // A block that is never shown measures the stack exactly as a real one lays it out.
    return create(Size(0, 0), Layout{})->reach_;
}

double ResultScoreBlock::stepSeconds(int score) {
    // A score of 50 takes 0.02 s a point, 1 s in all; a score of 1000 takes 0.002 s a point, 2 s
    // in all. The inner max keeps a score of 0 from dividing by zero.
    return std::min(2.0 / std::max(score, 1), 0.02);
}

void ResultScoreBlock::show(int score, int best, bool badge) {
    if (bestLabel_) bestLabel_->setString(GameUtils::formatThousandSeparator(best));
    score_ = score;
    badge_ = badge;
    if (score <= 0) return;
    step_ = stepSeconds(score);
    // Set before the label grows and cleared only after it has shrunk back, so isCounting() covers
    // both pops as well as the count.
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
    // With a step of 0.02 s, 0.05 s elapsed gives 1 + floor(2.5) = 3 points.
    const double due = 1 + std::floor(elapsed_ / step_ + kSlack);
    // Compared as a double before the cast: after a long frame with a tiny step, the points due
    // can exceed what an int holds.
    const int shown = due >= score_ ? score_ : static_cast<int>(due);
    if (shown != displayed_) {
        displayed_ = shown;
        if (scoreLabel_) scoreLabel_->setString(GameUtils::formatThousandSeparator(displayed_));
    }
    // The last point keeps its pause too.
    if (elapsed_ + kSlack < score_ * step_) return;
    // A score of 3 shows its last point at 0.04 s and gets here at 0.06 s. Without this the ending
    // would be started again on every later frame.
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
    // The x is a fraction of the board's width, but the y is in points from the score row, so the
    // badge follows the score wherever the stack puts it.
    badge->setPosition(Vec2(layout_.badgeX * getContentSize().width, scoreY_ + layout_.badgeDy));
    badge->setScale(kBadgeStartScale);
    badge->runAction(ScaleTo::create(kBadgeSeconds, 1));
    addChild(badge, 2, kTagBadge);
}
