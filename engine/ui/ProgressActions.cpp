/*
 * Moves a ProgressTimer's percentage between two ends. Starting the action finds the timer with a
 * dynamic cast, and each update writes the value for t through the shared helper.
 */
#include "engine/ui/ProgressActions.h"

#include "engine/ui/ProgressTimer.h"

namespace engine {

namespace {
// from + (to - from) * 1 is not always `to` in floating point.
float between(float from, float to, float t) {
    // From 20 to 80, t = 0.5 gives 50, and a t above 1 still gives 80.
    return t >= 1.0f ? to : from + (to - from) * t;
}
}  // namespace

RefPtr<ProgressTo> ProgressTo::create(float duration, float percentage) {
    return makeRef<ProgressTo>(duration, percentage);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    timer_ = dynamic_cast<ProgressTimer*>(target);
    // Read at the start, not at creation, so the run begins from what the timer shows then.
    from_ = timer_ ? timer_->getPercentage() : 0.0f;
}

void ProgressTo::update(float t) {
    if (timer_) timer_->setPercentage(between(from_, to_, t));
}

RefPtr<ProgressFromTo> ProgressFromTo::create(float duration, float from, float to) {
    return makeRef<ProgressFromTo>(duration, from, to);
}

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    timer_ = dynamic_cast<ProgressTimer*>(target);
}

void ProgressFromTo::update(float t) {
    if (timer_) timer_->setPercentage(between(from_, to_, t));
}

}  // namespace engine
