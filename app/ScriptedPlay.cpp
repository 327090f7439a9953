/*
 * Plays a string of move letters on a play screen by sending the Director one touch point per
 * update. create() fills the move list and schedules the updates. Each update first checks that
 * the play screen is still there, then sends the next point of the gesture under way, and looks at
 * the board only when no point is left.
 */
#include "app/ScriptedPlay.h"

#include "engine/scene/Director.h"

using namespace engine;

RefPtr<ScriptedPlay> ScriptedPlay::create(GameLayer* layer, const std::string& moves,
                                          bool endWhenDone) {
    auto p = makeRef<ScriptedPlay>();
    p->layer_ = layer;
    // Only commas are skipped, so "L,L,D" gives three moves; gestureFor plays a letter it does not
    // know as a drop.
    for (char c : moves) {
        if (c != ',') p->moves_.push_back(c);
    }
    p->endWhenDone_ = endWhenDone;
    p->scheduleUpdate();
    return p;
}

void ScriptedPlay::touch(TouchPhase phase, Vec2 at) {
    Director* d = Director::getInstance();
    // Each point goes out as touch 0, so the points of one gesture belong to one finger.
    d->handleTouch(phase, 0, d->designToFrame(at));
}

ScriptedPlay::Gesture ScriptedPlay::gestureFor(char move) {
    // Points in the lower half of the screen, well inside the board's touch area.
    const Vec2 c(540, 700);
    switch (move) {
        case 'T':
            return {{TouchPhase::Began, c}, {TouchPhase::Ended, c}};
        case 'L':
            return {{TouchPhase::Began, c},
                    {TouchPhase::Moved, c + Vec2(-75, 0)},
                    {TouchPhase::Ended, c + Vec2(-75, 0)}};
        case 'R':
            return {{TouchPhase::Began, c},
                    {TouchPhase::Moved, c + Vec2(75, 0)},
                    {TouchPhase::Ended, c + Vec2(75, 0)}};
        default:  // 'D'
            // The finger goes down at y 850, moves to 750 and 650 and lifts at 650, over four
            // updates.
            return {{TouchPhase::Began, c + Vec2(0, 150)},
                    {TouchPhase::Moved, c + Vec2(0, 50)},
                    {TouchPhase::Moved, c - Vec2(0, 50)},
                    {TouchPhase::Ended, c - Vec2(0, 50)}};
    }
}

void ScriptedPlay::startMove(char move) {
    gesture_ = gestureFor(move);
    gestureStep_ = 0;
}

void ScriptedPlay::update(float) {
    if (finished_ || !layer_) return;
    // The screen the moves were for is gone: the rest would land on another round.
    if (!layer_->isRunning() || layer_->getParent() != getParent()) {
        layer_.reset();
        finished_ = true;
        if (endWhenDone_) Director::getInstance()->end();
        return;
    }
    if (gestureStep_ < gesture_.size()) {
        touch(gesture_[gestureStep_].first, gesture_[gestureStep_].second);
        ++gestureStep_;
        return;
    }
    // Asked before isIdle, so moves left over when the round ends are not played.
    if (layer_->isRoundOver()) {
        finished_ = true;
    } else if (layer_->isIdle()) {
        if (next_ < moves_.size()) {
            startMove(moves_[next_++]);
            return;
        }
        finished_ = true;
    }
    if (!finished_) return;
    layer_.reset();
    if (endWhenDone_) Director::getInstance()->end();
}
