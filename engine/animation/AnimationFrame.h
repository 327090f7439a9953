#pragma once
// AnimationFrame: one picture of a frame animation and how long it stays, in delay units.
//
// The animation gives a unit its length in seconds, so a frame of 2 units stays twice as long
// as its neighbours of 1 whatever the speed the animation is played at.

#include "engine/base/Ref.h"
#include "engine/sprite/SpriteFrame.h"

namespace engine {

class AnimationFrame : public Ref {
public:
    // Null when `frame` is null. Negative or non-finite units count as 0 (a frame never seen).
    static RefPtr<AnimationFrame> create(RefPtr<SpriteFrame> frame, float delayUnits = 1.0f);
    AnimationFrame(RefPtr<SpriteFrame> frame, float delayUnits);

    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    float getDelayUnits() const { return delayUnits_; }

private:
    RefPtr<SpriteFrame> frame_;
    float delayUnits_;
};

}  // namespace engine
