/*
 * Pairs a picture with a delay held finite and at least 0, so the running totals Animate searches
 * with upper_bound stay sorted.
 */
#include "engine/animation/AnimationFrame.h"

#include <cmath>

namespace engine {

RefPtr<AnimationFrame> AnimationFrame::create(RefPtr<SpriteFrame> frame, float delayUnits) {
    if (!frame) return nullptr;
    return makeRef<AnimationFrame>(std::move(frame), delayUnits);
}

AnimationFrame::AnimationFrame(RefPtr<SpriteFrame> frame, float delayUnits)
    : frame_(std::move(frame)),
      delayUnits_(std::isfinite(delayUnits) && delayUnits > 0 ? delayUnits : 0.0f) {}

}  // namespace engine
