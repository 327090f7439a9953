/*
 * Shows one frame as a single quad spread over the node's content size. The factories that take a
 * picture end in createWithSpriteFrame, and the setters that change the picture end in the
 * setSpriteFrame overload taking a RefPtr, which updates the frame and the content size together.
 * A sprite without a frame is allowed and draws nothing.
 */
#include "engine/sprite/Sprite.h"

#include <cstdio>

#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace engine {

RefPtr<Sprite> Sprite::create() {
    return makeRef<Sprite>();
}

RefPtr<Sprite> Sprite::create(const std::string& file) {
    auto texture = TextureCache::getInstance()->addImage(file);
    return texture ? createWithTexture(texture) : nullptr;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    // createWithSpriteFrame would return null too; testing here lets the log line give the missing
    // name.
    if (!frame) {
        std::fprintf(stderr, "engine: no sprite frame named %s\n", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) return nullptr;
    auto s = makeRef<Sprite>();
    s->setSpriteFrame(std::move(frame));
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture> texture) {
    // A null texture gives a null frame, which in turn gives a null sprite.
    return createWithSpriteFrame(SpriteFrame::create(std::move(texture)));
}

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

void Sprite::setSpriteFrame(RefPtr<SpriteFrame> frame) {
    frame_ = std::move(frame);
    // Reads frame_, because the parameter has already been moved from.
    setContentSize(frame_ ? frame_->getOriginalSize() : Size());
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) return false;
    // The cache hands out a bare pointer; the reference taken here keeps the frame alive if the
    // cache drops it later.
    setSpriteFrame(RefPtr<SpriteFrame>(frame));
    return true;
}

void Sprite::setTexture(RefPtr<Texture> texture) {
    setSpriteFrame(SpriteFrame::create(texture));
}

void Sprite::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!frame_ || getDisplayedOpacity() == 0) return;
    // This is the node's size, not the frame's, so changing the content size stretches the
    // picture.
    Size s = getContentSize();
    Quad q = makeQuad(toWorld, Rect(0, 0, s.width, s.height), frame_->getUVRect(),
                      Color4B(getDisplayedColor(), getDisplayedOpacity()), flipX_, flipY_);
    renderer.drawQuads(frame_->getTexture(), &q, 1, blend_, getShaderProgram());
}

}  // namespace engine
