/*
 * Draws part of a sprite frame as one quad. setPercent stores a value already limited to the valid
 * range, and draw scales the on-screen width and the texture width by the same share, which keeps
 * the picture unstretched.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace engine {

RefPtr<LoadingBar> LoadingBar::create(const std::string& picture, float percent,
                                      ImageSource source) {
    return createWithSpriteFrame(loadImageFrame(picture, source), percent);
}

RefPtr<LoadingBar> LoadingBar::createWithSpriteFrame(RefPtr<SpriteFrame> frame, float percent) {
    if (!frame) return nullptr;
    auto bar = makeRef<LoadingBar>();
    bar->setSpriteFrame(std::move(frame));
    bar->setPercent(percent);
    return bar;
}

LoadingBar::LoadingBar() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

void LoadingBar::setSpriteFrame(RefPtr<SpriteFrame> frame) {
    frame_ = std::move(frame);
    setContentSize(frame_ ? frame_->getOriginalSize() : Size());
}

void LoadingBar::setPercent(float percent) {
    // The NaN test comes first because std::clamp would hand NaN back, and the `<= 0` test in draw
    // would not stop it either.
    percent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

void LoadingBar::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!frame_ || !frame_->getTexture() || percent_ <= 0.0f || getDisplayedOpacity() == 0) return;
    const float share = percent_ / 100.0f;
    const Size s = getContentSize();
    const Rect uv = frame_->getUVRect();
    const float shownWidth = s.width * share, shownU = uv.size.width * share;
    const bool fromLeft = direction_ == LoadingBarDirection::Left;
    // For a bar 200 wide at 30 %, shownWidth is 60: Left covers 0 to 60, while Right covers 140 to
    // 200 and takes the right end of the texture area too.
    const Rect local(fromLeft ? 0.0f : s.width - shownWidth, 0, shownWidth, s.height);
    const Rect part(fromLeft ? uv.getMinX() : uv.getMaxX() - shownU, uv.getMinY(), shownU,
                    uv.size.height);
    const Quad q =
        makeQuad(toWorld, local, part, Color4B(getDisplayedColor(), getDisplayedOpacity()));
    renderer.drawQuads(frame_->getTexture(), &q, 1, BlendMode::Normal, getShaderProgram());
}

}  // namespace engine
