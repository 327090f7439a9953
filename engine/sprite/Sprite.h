#pragma once
// Sprite: a node that shows a picture, from a file or from a frame of an atlas.
//
// Its content size is the size of its frame; the anchor point is the centre. create* return
// null when the picture or frame does not exist, so callers can tell a missing asset apart.

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/sprite/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    // A sprite with nothing to show yet.
    static RefPtr<Sprite> create();
    static RefPtr<Sprite> create(const std::string& file);
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    static RefPtr<Sprite> createWithSpriteFrame(RefPtr<SpriteFrame> frame);
    static RefPtr<Sprite> createWithTexture(RefPtr<Texture> texture);
    Sprite();

    // The content size follows the new frame.
    void setSpriteFrame(RefPtr<SpriteFrame> frame);
    // False, and the sprite unchanged, when no atlas holds that name.
    bool setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    Texture* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
    void setTexture(RefPtr<Texture> texture);

    void setFlippedX(bool on) { flipX_ = on; }
    void setFlippedY(bool on) { flipY_ = on; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

private:
    RefPtr<SpriteFrame> frame_;
    bool flipX_ = false, flipY_ = false;
    BlendMode blend_ = BlendMode::Normal;
};

}  // namespace engine
