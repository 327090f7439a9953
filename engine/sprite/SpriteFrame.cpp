/*
 * Ties a texture to a rectangle inside it and converts that rectangle to texture coordinates. Both
 * factories pass through the clamping one, so their frames have a texture, which getUVRect needs.
 */
#include "engine/sprite/SpriteFrame.h"

#include <algorithm>

namespace engine {

RefPtr<SpriteFrame> SpriteFrame::create(RefPtr<Texture> texture, const Rect& rect) {
    if (!texture) return nullptr;
    auto f = makeRef<SpriteFrame>();
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    float x0 = std::clamp(rect.getMinX(), 0.0f, tw), y0 = std::clamp(rect.getMinY(), 0.0f, th);
    // In a texture 100 wide, a rectangle from 90 to 120 is cut to 90 to 100, and one from 130 to
    // 150 becomes empty at 100, never negative.
    float x1 = std::clamp(rect.getMaxX(), x0, tw), y1 = std::clamp(rect.getMaxY(), y0, th);
    f->rect_ = Rect(x0, y0, x1 - x0, y1 - y0);
    f->texture_ = std::move(texture);
    return f;
}

RefPtr<SpriteFrame> SpriteFrame::create(RefPtr<Texture> texture) {
    if (!texture) return nullptr;
    // The size must be read before the texture is moved away.
    Size s = texture->getContentSize();
    return create(std::move(texture), Rect(0, 0, s.width, s.height));
}

Rect SpriteFrame::getUVRect() const {
    const float tw = static_cast<float>(texture_->getPixelsWide());
    const float th = static_cast<float>(texture_->getPixelsHigh());
    return Rect(rect_.getMinX() / tw, rect_.getMinY() / th, rect_.size.width / tw,
                rect_.size.height / th);
}

}  // namespace engine
