#pragma once
// Animate: the action that plays an Animation on a sprite, frame after frame.
//
// The first frame shows as soon as the action starts. Each frame then shows from the moment
// its delay units begin until the next one's begin, boundaries included: on 1/60 s frames a
// 0.1 s frame gives way on the sixth frame exactly. At the end the sprite keeps the last frame,
// or gets back the frame it had when the action started if the animation restores it; stopping
// early restores it too. The frames and timing are taken when the action is made, so editing
// the animation later changes only actions made afterwards. On a target that is not a Sprite it
// does nothing.

#include <vector>

#include "engine/actions/Action.h"
#include "engine/animation/Animation.h"

namespace engine {

class Sprite;

class Animate : public ActionInterval {
public:
    // Null when `animation` is null. An animation without frames makes an action that is done
    // at once and leaves the sprite as it is.
    static RefPtr<Animate> create(RefPtr<Animation> animation);
    explicit Animate(RefPtr<Animation> animation);

    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Animation* getAnimation() const { return animation_.get(); }

private:
    void show(Sprite* sprite, SpriteFrame* frame) const;

    RefPtr<Animation> animation_;
    std::vector<RefPtr<SpriteFrame>> frames_;
    std::vector<double> ends_;  // in delay units from the loop's start
    double totalUnits_ = 0;
    double delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
    RefPtr<SpriteFrame> original_;
};

}  // namespace engine
