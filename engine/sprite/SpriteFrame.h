#pragma once
// SpriteFrame: a rectangle of a texture that a sprite shows (one picture of an atlas).

#include "engine/base/Ref.h"
#include "engine/math/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // `rect` is in texels from the texture's top-left corner; clipped to the texture.
    static RefPtr<SpriteFrame> create(RefPtr<Texture> texture, const Rect& rect);
    // The whole texture.
    static RefPtr<SpriteFrame> create(RefPtr<Texture> texture);

    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    Size getOriginalSize() const { return rect_.size; }
    // The rectangle as texture coordinates (0..1, from the top-left).
    Rect getUVRect() const;

    SpriteFrame() = default;

private:
    RefPtr<Texture> texture_;
    Rect rect_;
};

}  // namespace engine
