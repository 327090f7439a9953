#include "engine/animation/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/sprite/Sprite.h"

namespace engine {

namespace {
// Frame times in floating point rarely add up exactly; a frame boundary this close (in seconds)
// counts as reached, far below the length of any frame worth showing.
constexpr double kBoundarySeconds = 1e-4;
}  // namespace

RefPtr<Animate> Animate::create(RefPtr<Animation> animation) {
    if (!animation) return nullptr;
    return makeRef<Animate>(std::move(animation));
}

Animate::Animate(RefPtr<Animation> animation)
    : ActionInterval(animation ? animation->getDuration() : 0.0f),
      animation_(std::move(animation)) {
    if (!animation_) return;
    for (auto& f : animation_->getFrames()) {
        totalUnits_ += f->getDelayUnits();
        frames_.emplace_back(f->getSpriteFrame());
        ends_.push_back(totalUnits_);
    }
    delayPerUnit_ = animation_->getDelayPerUnit();
    loops_ = animation_->getLoops();
    restore_ = animation_->getRestoreOriginalFrame();
}

RefPtr<Action> Animate::clone() const {
    auto a = makeRef<Animate>(animation_);
    a->duration_ = duration_;
    a->frames_ = frames_;
    a->ends_ = ends_;
    a->totalUnits_ = totalUnits_;
    a->delayPerUnit_ = delayPerUnit_;
    a->loops_ = loops_;
    a->restore_ = restore_;
    return a;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    original_ = sprite ? sprite->getSpriteFrame() : nullptr;
    // Shown at once, so a sprite started after this frame's actions ran does not draw its old
    // frame first.
    update(0.0f);
}

void Animate::stop() {
    // While a node is being destroyed it is no longer a Sprite to dynamic_cast, so a node that
    // dies with this action running is left alone.
    if (restore_) {
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) show(sprite, original_.get());
    }
    original_.reset();
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || frames_.empty()) return;
    if (t >= 1.0f || duration_ <= 0 || totalUnits_ <= 0) {
        show(sprite, restore_ ? original_.get() : frames_.back().get());
        return;
    }
    const double loopSeconds = totalUnits_ * delayPerUnit_;
    const double inLoops = std::max(0.0, static_cast<double>(t)) * loops_;
    const double done = std::floor(inLoops + kBoundarySeconds / loopSeconds);
    if (done >= loops_) {
        // Within a hair of the end: the last frame, not the first of a round that never comes.
        show(sprite, frames_.back().get());
        return;
    }
    const double units = std::max(0.0, inLoops - done) * totalUnits_;
    const double reached = units + kBoundarySeconds / delayPerUnit_;
    // The first frame that has not ended yet.
    auto it = std::upper_bound(ends_.begin(), ends_.end(), reached);
    const size_t i = it == ends_.end() ? frames_.size() - 1 : size_t(it - ends_.begin());
    show(sprite, frames_[i].get());
}

void Animate::show(Sprite* sprite, SpriteFrame* frame) const {
    if (sprite->getSpriteFrame() != frame) sprite->setSpriteFrame(RefPtr<SpriteFrame>(frame));
}

}  // namespace engine
