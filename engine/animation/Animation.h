#pragma once
// Animation: the frames of a flip-book animation, their timing and how often they play.
//
// One animation can drive many sprites: each Animate made from it keeps its own place in time.
// Its length is (sum of the frames' delay units) * delayPerUnit * loops seconds.

#include <string>
#include <vector>

#include "engine/animation/AnimationFrame.h"
#include "engine/base/Ref.h"
#include "engine/sprite/SpriteFrame.h"

namespace engine {

class Animation : public Ref {
public:
    // Null entries are skipped. A negative or non-finite delay counts as 0; loops below 1
    // count as 1.
    static RefPtr<Animation> create(std::vector<RefPtr<AnimationFrame>> frames = {},
                                    float delayPerUnit = 0.0f, unsigned loops = 1);
    // Each frame one unit of `delay` seconds.
    static RefPtr<Animation> createWithSpriteFrames(std::vector<RefPtr<SpriteFrame>> frames,
                                                    float delay = 0.0f, unsigned loops = 1);
    Animation(std::vector<RefPtr<AnimationFrame>> frames, float delayPerUnit, unsigned loops);

    // Adds the whole picture of `file` as a frame of one unit; false (and nothing added) when
    // the picture is missing or damaged.
    bool addSpriteFrameWithFile(const std::string& file);
    // A frame of one unit; null is ignored.
    void addSpriteFrame(RefPtr<SpriteFrame> frame);
    void addFrame(RefPtr<AnimationFrame> frame);

    const std::vector<RefPtr<AnimationFrame>>& getFrames() const { return frames_; }
    float getTotalDelayUnits() const;
    void setDelayPerUnit(float seconds);
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned loops) { loops_ = loops < 1 ? 1 : loops; }
    unsigned getLoops() const { return loops_; }
    float getDuration() const;

    // When set, the sprite shows the frame it had before once the animation ends or stops.
    void setRestoreOriginalFrame(bool on) { restoreOriginalFrame_ = on; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

private:
    std::vector<RefPtr<AnimationFrame>> frames_;
    float delayPerUnit_ = 0.0f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace engine
