/*
 * Runs child actions on a time line of their parent's making. Sequence and Spawn turn the fraction
 * t back into time by multiplying with their duration, then hand each child its own fraction;
 * Repeat turns t into a count of rounds, and RepeatForever works from raw frame time in step(). A
 * child's update() may run a call-back that stops the parent, so the loops compare target_ with
 * the target they began with and recheck their progress before touching the child again.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Slack for rounding, so that a child is not left a hair short of its end until the next frame.
// Sequence and Spawn add it to a time, Repeat to a number of rounds.
constexpr double kTimeEpsilon = 1e-6;

// With the nulls gone, the loops over the children can use each entry unchecked.
std::vector<RefPtr<FiniteTimeAction>> withoutNulls(std::vector<RefPtr<FiniteTimeAction>> v) {
    v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
    return v;
}

float totalDuration(const std::vector<RefPtr<FiniteTimeAction>>& v) {
    double d = 0;
    for (auto& a : v) d += a->getDuration();
    return static_cast<float>(d);
}

float longestDuration(const std::vector<RefPtr<FiniteTimeAction>>& v) {
    float d = 0;
    for (auto& a : v) d = std::max(d, a->getDuration());
    return d;
}

std::vector<RefPtr<FiniteTimeAction>> cloneAll(const std::vector<RefPtr<FiniteTimeAction>>& v) {
    std::vector<RefPtr<FiniteTimeAction>> out;
    out.reserve(v.size());
    for (auto& a : v) out.push_back(refCast<FiniteTimeAction>(a->clone()));
    return out;
}
}  // namespace

// --- Sequence

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
}
RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return makeRef<Sequence>(std::move(actions));
}

// The base starts with duration 0 because the real one is known only after the nulls are dropped.
// Children of 1, 0 and 2 give starts_ of 0, 1, 1 and a duration of 3.
Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions)
    : ActionInterval(0), actions_(withoutNulls(std::move(actions))) {
    duration_ = totalDuration(actions_);
    double at = 0;
    for (auto& a : actions_) {
        starts_.push_back(at);
        at += a->getDuration();
    }
}

RefPtr<Action> Sequence::clone() const {
    return create(cloneAll(actions_));
}

// A single child without a usable reverse makes the whole result null, rather than a sequence with
// a gap.
RefPtr<Action> Sequence::reverse() const {
    std::vector<RefPtr<FiniteTimeAction>> rev;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        auto r = refCast<FiniteTimeAction>((*it)->reverse());
        if (!r) return nullptr;
        rev.push_back(r);
    }
    return create(std::move(rev));
}

// No child is started here. Each one starts when its turn comes, so it reads the node's state as
// the children before it left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    currentStarted_ = false;
    // Moving past the last child ends the loop in update() if this stop came from a child's
    // call-back.
    current_ = actions_.size();
    ActionInterval::stop();
}

// Finishes every child whose end has been reached, then gives the current one its share. With
// children of 1, 0 and 2 and t = 0.5, now is 1.5: the first two get update(1) and stop(), and the
// third starts and gets (1.5 - 1) / 2 = 0.25. A long frame therefore skips no child. Finished
// children are not revisited if t goes back.
void Sequence::update(float t) {
    const double now = std::clamp(t, 0.0f, 1.0f) * static_cast<double>(duration_);
    const bool finished = t >= 1.0f;
    Node* target = target_;
    while (current_ < actions_.size() && target_ == target && target_) {
        FiniteTimeAction* a = actions_[current_].get();
        if (!currentStarted_) {
            a->startWithTarget(target);
            currentStarted_ = true;
        }
        const double d = a->getDuration();
        const double end = starts_[current_] + d;
        if (finished || d <= 0 || now + kTimeEpsilon >= end) {
            a->update(1.0f);
            // The call-back may have stopped this sequence; stop() already moved past the end.
            if (current_ < actions_.size() && actions_[current_].get() == a && currentStarted_) {
                a->stop();
                currentStarted_ = false;
                ++current_;
            }
            continue;
        }
        // The slack can finish the previous child just before this one's start; the test keeps a
        // negative fraction from reaching it.
        if (now >= starts_[current_]) {
            a->update(static_cast<float>((now - starts_[current_]) / d));
        }
        break;
    }
}

// --- Spawn

RefPtr<Spawn> Spawn::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
}
RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return makeRef<Spawn>(std::move(actions));
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions)
    : ActionInterval(0), actions_(withoutNulls(std::move(actions))) {
    duration_ = longestDuration(actions_);
}

RefPtr<Action> Spawn::clone() const {
    return create(cloneAll(actions_));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        // finished_ is empty if the spawn was never started, and then no child is stopped.
        if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
    }
    finished_.assign(actions_.size(), true);
    ActionInterval::stop();
}

// A child shorter than the spawn gets its last update(1) and stop() at its own end while the
// others go on. With children of 1 and 4 and t = 0.5, now is 2: the first is finished and the
// second gets 0.5.
void Spawn::update(float t) {
    const double now = std::clamp(t, 0.0f, 1.0f) * static_cast<double>(duration_);
    Node* target = target_;
    for (size_t i = 0; i < actions_.size() && target_ == target && target_; ++i) {
        if (finished_[i]) continue;
        auto& a = actions_[i];
        const double d = a->getDuration();
        const bool done = t >= 1.0f || d <= 0 || now + kTimeEpsilon >= d;
        a->update(done ? 1.0f : static_cast<float>(now / d));
        // The update may have stopped the whole spawn, which marks every child finished; the
        // second look avoids stopping this one twice.
        if (done && !finished_[i]) {
            finished_[i] = true;
            a->stop();
        }
    }
}

// --- Repeat

RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> action, unsigned times) {
    return makeRef<Repeat>(std::move(action), times);
}

Repeat::Repeat(RefPtr<FiniteTimeAction> action, unsigned times)
    : ActionInterval(0), inner_(std::move(action)), times_(times) {
    duration_ = inner_ ? inner_->getDuration() * static_cast<float>(times_) : 0.0f;
}

RefPtr<Action> Repeat::clone() const {
    return create(refCast<FiniteTimeAction>(inner_->clone()), times_);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (inner_ && times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (inner_ && completed_ < times_) inner_->stop();
    completed_ = times_;
    ActionInterval::stop();
}

// Completes all rounds that are due, then steps the open one. With 3 rounds and t = 0.5, cycles is
// 1.5: round one gets update(1), stop() and a restart, and round two gets 0.5. The restart lets
// the inner action read the node's state afresh.
void Repeat::update(float t) {
    if (!inner_ || !target_) return;
    Node* target = target_;
    const double cycles = std::clamp(t, 0.0f, 1.0f) * static_cast<double>(times_);
    const unsigned due =
        t >= 1.0f ? times_ : static_cast<unsigned>(std::floor(cycles + kTimeEpsilon));
    while (completed_ < due && completed_ < times_ && target_ == target) {
        inner_->update(1.0f);
        // If the inner action stopped this repeat, stop() has already stopped it and set
        // completed_ to times_.
        if (target_ != target || completed_ >= times_) return;
        inner_->stop();
        ++completed_;
        if (completed_ < times_) inner_->startWithTarget(target);
    }
    if (completed_ < times_ && target_ == target) {
        inner_->update(static_cast<float>(cycles - completed_));
    }
}

// --- RepeatForever

RefPtr<RepeatForever> RepeatForever::create(RefPtr<ActionInterval> action) {
    return makeRef<RepeatForever>(std::move(action));
}

RefPtr<Action> RepeatForever::clone() const {
    return create(refCast<ActionInterval>(inner_->clone()));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_ && target_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!inner_ || !target_) return;
    Node* target = target_;
    inner_->step(dt);
    // Carry the time past the end into the next round, at most one restart a frame for an
    // action of no length.
    int guard = 0;
    while (target_ == target && inner_->isDone()) {
        // Read before the restart, which begins a new round. An inner action of length 1 with 1.2
        // elapsed leaves 0.2 for the next one.
        double over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target);
        // After 1000 restarts in one step the remaining time is dropped, which bounds the work
        // when a long frame meets a very short action.
        if (inner_->getDuration() <= 0 || ++guard > 1000) break;
        inner_->step(static_cast<float>(std::max(0.0, over)));
    }
}

}  // namespace engine
