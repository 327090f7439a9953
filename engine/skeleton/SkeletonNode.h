#pragma once
// SkeletonNode: a node that shows a SkeletonData and plays one of its animations, for the
// guide character of the tutorial.
//
// The skeleton's origin is the node's origin (the guide stands on it), so the anchor point and
// content size play no part; mirror the character with a negative scaleX. The animation clock
// runs from update(), scheduled while the node is in the running scene, and ends with the node
// like every schedule. A looping animation wraps at its duration; a single one stops on its
// last pose. Every slot is drawn as one quad, in slot order, in a single submission (one
// skeleton, one picture), tinted by the node's displayed colour and opacity.

#include <optional>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class SkeletonNode : public Node {
public:
    // The skeleton and atlas files through the search paths, its lengths multiplied by
    // `scale`; null and one log line when they do not load (see SkeletonData::create).
    static RefPtr<SkeletonNode> create(const std::string& skeletonFile,
                                       const std::string& atlasFile, float scale = 1.0f);
    // Null when `data` is null.
    static RefPtr<SkeletonNode> createWithData(RefPtr<SkeletonData> data, float scale = 1.0f);
    SkeletonNode(RefPtr<SkeletonData> data, float scale);

    // Starts the animation of that name from its beginning. An unknown name is refused with a
    // log line: false, and whatever was playing goes on.
    bool setAnimation(const std::string& name, bool loop);
    // The name of the animation playing, "" while the rest pose shows.
    std::string getCurrentAnimation() const;
    bool isLooping() const { return loop_; }
    // Seconds into the current animation, after wrapping or stopping.
    float getAnimationTime() const { return static_cast<float>(time_); }
    // Back to the rest pose, no animation.
    void clearAnimation();

    // The bone's bone-to-node transform as the skeleton stands now (load scale included);
    // nullopt for an unknown bone.
    std::optional<AffineTransform> getBoneTransform(const std::string& bone) const;

    const SkeletonData& getData() const { return *data_; }
    float getSkeletonScale() const { return scale_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

private:
    const std::vector<AffineTransform>& currentPose() const;

    RefPtr<SkeletonData> data_;
    float scale_;
    const SkeletonData::Animation* animation_ = nullptr;  // in data_, or null
    bool loop_ = false;
    double time_ = 0;
    mutable std::vector<AffineTransform> pose_;
    mutable bool poseDirty_ = true;
    std::vector<Quad> quads_;
};

}  // namespace engine
