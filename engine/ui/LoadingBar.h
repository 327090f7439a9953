#pragma once
// LoadingBar: a picture that shows a share of its width, growing from the left or the right.
//
// The picture is trimmed, not squeezed: at 30 % the left (or right) 30 % of the picture shows
// where it would be at 100 %.

#include <string>

#include "engine/scene/Node.h"
#include "engine/sprite/SpriteFrame.h"
#include "engine/ui/ImageSource.h"

namespace engine {

enum class LoadingBarDirection { Left, Right };

class LoadingBar : public Node {
public:
    // Null when the picture is missing.
    static RefPtr<LoadingBar> create(const std::string& picture, float percent = 0.0f,
                                     ImageSource source = ImageSource::File);
    static RefPtr<LoadingBar> createWithSpriteFrame(RefPtr<SpriteFrame> frame,
                                                    float percent = 0.0f);
    LoadingBar();

    // The content size follows the frame's.
    void setSpriteFrame(RefPtr<SpriteFrame> frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }

    // Left: fills from the left edge.
    void setDirection(LoadingBarDirection direction) { direction_ = direction; }
    LoadingBarDirection getDirection() const { return direction_; }
    // Clamped to 0..100; anything not a number counts as 0.
    void setPercent(float percent);
    float getPercent() const { return percent_; }

    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

private:
    RefPtr<SpriteFrame> frame_;
    LoadingBarDirection direction_ = LoadingBarDirection::Left;
    float percent_ = 0.0f;
};

}  // namespace engine
