/*
 * Gathers pictures and their delays into a list that an Animate reads when it is constructed. The
 * constructor and addFrame() both drop null entries, so code walking the list dereferences it
 * unchecked. The length in seconds is worked out on each call, so it follows later edits.
 */
#include "engine/animation/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/render/TextureCache.h"

namespace engine {

RefPtr<Animation> Animation::create(std::vector<RefPtr<AnimationFrame>> frames, float delayPerUnit,
                                    unsigned loops) {
    return makeRef<Animation>(std::move(frames), delayPerUnit, loops);
}

RefPtr<Animation> Animation::createWithSpriteFrames(std::vector<RefPtr<SpriteFrame>> frames,
                                                    float delay, unsigned loops) {
    std::vector<RefPtr<AnimationFrame>> units;
    units.reserve(frames.size());
    // A null picture yields a null AnimationFrame here, which the constructor then strips out.
    for (auto& f : frames) units.push_back(AnimationFrame::create(std::move(f), 1.0f));
    return create(std::move(units), delay, loops);
}

Animation::Animation(std::vector<RefPtr<AnimationFrame>> frames, float delayPerUnit, unsigned loops)
    : frames_(std::move(frames)) {
    frames_.erase(std::remove(frames_.begin(), frames_.end(), nullptr), frames_.end());
    setDelayPerUnit(delayPerUnit);
    setLoops(loops);
}

bool Animation::addSpriteFrameWithFile(const std::string& file) {
    auto frame = SpriteFrame::create(TextureCache::getInstance()->addImage(file));
    if (!frame) return false;
    addSpriteFrame(std::move(frame));
    return true;
}

void Animation::addSpriteFrame(RefPtr<SpriteFrame> frame) {
    addFrame(AnimationFrame::create(std::move(frame), 1.0f));
}

void Animation::addFrame(RefPtr<AnimationFrame> frame) {
    if (frame) frames_.push_back(std::move(frame));
}

float Animation::getTotalDelayUnits() const {
    float units = 0;
    for (auto& f : frames_) units += f->getDelayUnits();
    return units;
}

void Animation::setDelayPerUnit(float seconds) {
    // With 0 stored, getDuration() is 0 and Animate::update() goes straight to its final picture,
    // before dividing by the delay.
    delayPerUnit_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
}

float Animation::getDuration() const {
    // Frames of 1, 2 and 1 units at 0.25 s, looped twice, last 4 * 0.25 * 2 = 2 s.
    return getTotalDelayUnits() * delayPerUnit_ * static_cast<float>(loops_);
}

}  // namespace engine
