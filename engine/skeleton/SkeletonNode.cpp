/*
 * Plays one animation at a time on a node and draws the posed skeleton as textured quads. Changing
 * the animation or advancing the clock just marks the pose stale; the bone matrices are worked out
 * when draw or getBoneTransform next asks currentPose for them. Several clock steps between two
 * reads therefore cost one pose computation. The load scale is not part of the cached pose: both
 * readers multiply it in themselves.
 */
#include "engine/skeleton/SkeletonNode.h"

#include <cmath>
#include <cstdio>

namespace engine {

RefPtr<SkeletonNode> SkeletonNode::create(const std::string& skeletonFile,
                                          const std::string& atlasFile, float scale) {
    return createWithData(SkeletonData::create(skeletonFile, atlasFile), scale);
}

RefPtr<SkeletonNode> SkeletonNode::createWithData(RefPtr<SkeletonData> data, float scale) {
    // The methods use data_ without a null test, so a missing skeleton has to be stopped here.
    if (!data) return nullptr;
    return makeRef<SkeletonNode>(std::move(data), scale);
}

SkeletonNode::SkeletonNode(RefPtr<SkeletonData> data, float scale)
    : data_(std::move(data)), scale_(scale) {}

bool SkeletonNode::setAnimation(const std::string& name, bool loop) {
    const SkeletonData::Animation* found = data_->findAnimation(name);
    if (!found) {
        std::fprintf(stderr, "engine: skeleton has no animation %s\n", name.c_str());
        return false;
    }
    animation_ = found;
    loop_ = loop;
    // Naming the animation that already plays also rewinds it to its beginning.
    time_ = 0;
    poseDirty_ = true;
    return true;
}

std::string SkeletonNode::getCurrentAnimation() const {
    return animation_ ? animation_->name : std::string();
}

void SkeletonNode::clearAnimation() {
    animation_ = nullptr;
    loop_ = false;
    time_ = 0;
    poseDirty_ = true;
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonNode::update(float dt) {
    // Written as !(dt > 0) so that NaN is refused along with zero and negative steps; once added,
    // a NaN would stay in the clock.
    if (!animation_ || !(dt > 0)) return;
    // With a duration of 2, a clock at 1.9 and a step of 0.3 reach 2.2: a loop goes on from 0.2, a
    // single run stays at 2. A loop of zero duration takes the second branch, which avoids fmod by
    // zero.
    const double duration = animation_->duration;
    time_ += dt;
    // Wrapping keeps the clock small, so a guide that talks for an hour still moves smoothly.
    if (loop_ && duration > 0)
        time_ = std::fmod(time_, duration);
    else if (time_ > duration)
        time_ = duration;
    poseDirty_ = true;
}

// Recomputes at most once per change, which is why pose_ and poseDirty_ are mutable. The returned
// reference is to the shared buffer, so its contents change with a later recomputation.
const std::vector<AffineTransform>& SkeletonNode::currentPose() const {
    if (poseDirty_) {
        data_->pose(animation_, static_cast<float>(time_), pose_);
        poseDirty_ = false;
    }
    return pose_;
}

std::optional<AffineTransform> SkeletonNode::getBoneTransform(const std::string& bone) const {
    const int i = data_->findBone(bone);
    if (i < 0) return std::nullopt;
    // The scale stands on the left so that it also shrinks or stretches the bone's offset: at
    // scale 0.5, a bone 10 units from the origin ends up 5 away.
    return AffineTransform::scale(scale_, scale_) * currentPose()[static_cast<size_t>(i)];
}

void SkeletonNode::draw(Renderer& renderer, const AffineTransform& toWorld) {
    const Texture* texture = data_->getTexture();
    if (!texture || data_->getSlots().empty() || getDisplayedOpacity() == 0) return;
    const auto& pose = currentPose();
    const AffineTransform skeletonToWorld = toWorld * AffineTransform::scale(scale_, scale_);
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    const Color4B tint(getDisplayedColor(), getDisplayedOpacity());
    // Clearing keeps the vector's capacity, so later frames can reuse the memory.
    quads_.clear();
    for (const SkeletonData::Slot& s : data_->getSlots()) {
        const Rect& r = s.region;
        const Rect uv(r.origin.x / tw, r.origin.y / th, r.size.width / tw, r.size.height / th);
        // The slot's x and y are the centre of its picture in bone space: a 40 by 20 region at
        // (10, 0) starts at (-10, -10).
        const Rect local(s.x - r.size.width / 2, s.y - r.size.height / 2, r.size.width,
                         r.size.height);
        quads_.push_back(
            makeQuad(skeletonToWorld * pose[static_cast<size_t>(s.bone)], local, uv, tint));
    }
    renderer.drawQuads(texture, quads_.data(), quads_.size(), BlendMode::Normal,
                       getShaderProgram());
}

}  // namespace engine
