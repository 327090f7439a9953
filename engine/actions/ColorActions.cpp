/*
 * Blends opacity or colour from the value the node has when the action starts to the end value,
 * one byte channel at a time through mix().
 */
#include "engine/actions/ColorActions.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {
// The clamp matters when t leaves 0..1: from 0 to 255 at t = 1.1 gives 280.5, which is held at 255
// instead of wrapping round in the byte.
uint8_t mix(uint8_t a, uint8_t b, float t) {
    float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
    return static_cast<uint8_t>(std::lround(std::fmin(255.0f, std::fmax(0.0f, v))));
}
}  // namespace

RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
    return makeRef<FadeTo>(duration, opacity);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!target_) return;
    target_->setOpacity(t == 1.0f ? end_ : mix(start_, end_, t));
}

// Defined here because FadeOut is declared after FadeIn in the header.
RefPtr<Action> FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

RefPtr<TintTo> TintTo::create(float duration, Color3B color) {
    return makeRef<TintTo>(duration, color);
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}
void TintTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        target_->setColor(end_);
        return;
    }
    target_->setColor(
        {mix(start_.r, end_.r, t), mix(start_.g, end_.g, t), mix(start_.b, end_.b, t)});
}

}  // namespace engine
