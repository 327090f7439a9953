/*
 * Gives actions their shared life cycle: starting binds the target and resets the progress, so an
 * action can run again, and stepping turns frame times into update calls.
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

namespace {
// Frame times in floating point rarely add up exactly; anything this close counts as the end.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() {
    // originalTarget_ stays, so the node can still be told after the stop.
    target_ = nullptr;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1.0f);
}

ActionInterval::ActionInterval(float duration) {
    duration_ = std::max(0.0f, duration);
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
}

bool ActionInterval::isDone() const {
    return elapsed_ + kTimeEpsilon >= duration_;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    update(progress());
}

float ActionInterval::progress() const {
    // Asked first, so a zero duration gives 1 instead of a division by zero.
    if (isDone()) return 1.0f;
    return std::clamp(static_cast<float>(elapsed_ / duration_), 0.0f, 1.0f);
}

}  // namespace engine
