#pragma once
// GameObject: a sprite that plays the animations of one described object by name ("combine"
// plays "idle1" .. "idle10" over stones that carry an effect).

#include <string>

#include "engine/animation/Animate.h"
#include "engine/sprite/Sprite.h"

class GameObject : public engine::Sprite {
public:
    // Always a sprite, even for an object without a description (then an empty one).
    static engine::RefPtr<GameObject> create(const std::string& object);

    void setObjectName(const std::string& object) { objectName_ = object; }
    const std::string& getObjectName() const { return objectName_; }
    // Stops everything and shows the start frame again.
    void reset();
    bool isHaveAnimationName(const std::string& anim);
    engine::RefPtr<engine::Animate> animateFromName(const std::string& anim);
    void playAnimation(const std::string& anim);
    // n < 1 runs nothing.
    void playAnimation(const std::string& anim, int times);
    void playAnimationForever(const std::string& anim);
    void playAnimationForeverWithDelayTime(const std::string& anim, float seconds);
    std::string firstFrameOfAnimation(const std::string& anim);

private:
    void showStartFrame();
    std::string objectName_;
};
