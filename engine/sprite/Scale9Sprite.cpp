/*
 * Draws a frame cut into a grid of three by three cells, so that it can be resized while its
 * corners keep their size. The setters keep the cap insets within the frame, and draw turns them
 * into source cuts in texels and destination cuts in node space, then pairs the two cell by cell.
 * The cells that have an area go to the renderer in one call. Setting a frame also resets the
 * content size, so a preferred size has to be set after it.
 */
#include "engine/sprite/Scale9Sprite.h"

#include <algorithm>

#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace engine {

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    auto texture = TextureCache::getInstance()->addImage(file);
    return texture ? createWithSpriteFrame(SpriteFrame::create(texture), capInsets) : nullptr;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& frameName,
                                                             const Rect& capInsets) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName),
                                 capInsets);
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(RefPtr<SpriteFrame> frame,
                                                         const Rect& capInsets) {
    if (!frame) return nullptr;
    auto s = makeRef<Scale9Sprite>();
    // The frame goes in first, so that the insets can be clamped to its size in the next call.
    s->setSpriteFrame(std::move(frame));
    s->setCapInsets(capInsets);
    return s;
}

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

void Scale9Sprite::setSpriteFrame(RefPtr<SpriteFrame> frame) {
    frame_ = std::move(frame);
    if (frame_) setContentSize(frame_->getOriginalSize());
    // Fits the stored insets to the new frame; insets given before there was a frame are clamped
    // here for the first time.
    setCapInsets(insets_);
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
    // With no frame there is no size to clamp to, so the raw rectangle waits for setSpriteFrame.
    if (!frame_) {
        insets_ = insets;
        return;
    }
    Size fs = frame_->getOriginalSize();
    // A rectangle without area in either direction selects the middle third in both: a 90 by 60
    // frame gets (30, 20, 30, 20).
    if (insets.size.width <= 0 || insets.size.height <= 0) {
        insets_ = Rect(fs.width / 3, fs.height / 3, fs.width / 3, fs.height / 3);
        return;
    }
    float x0 = std::clamp(insets.getMinX(), 0.0f, fs.width);
    float y0 = std::clamp(insets.getMinY(), 0.0f, fs.height);
    // Using x0 as the lower bound keeps the width from going negative. In a frame 30 wide, insets
    // from 20 to 50 become 20 to 30, and insets from 40 to 50 become an empty strip at 30.
    float x1 = std::clamp(insets.getMaxX(), x0, fs.width);
    float y1 = std::clamp(insets.getMaxY(), y0, fs.height);
    insets_ = Rect(x0, y0, x1 - x0, y1 - y0);
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!frame_ || getDisplayedOpacity() == 0) return;
    const Size fs = frame_->getOriginalSize();
    const Size size = getContentSize();
    const Rect fr = frame_->getRect();
    const float tw = static_cast<float>(frame_->getTexture()->getPixelsWide());
    const float th = static_cast<float>(frame_->getTexture()->getPixelsHigh());

    // Source slices in texels, left to right and top to bottom.
    const float srcX[4] = {0, insets_.getMinX(), insets_.getMaxX(), fs.width};
    const float srcY[4] = {0, insets_.getMinY(), insets_.getMaxY(), fs.height};

    // Destination slices in node space; corners keep their size unless there is no room.
    auto split = [](float total, float a, float b, float out[4], bool bottomUp) {
        // Here a and b are the two corner sizes. With a total of 30 and corners of 20 and 40 the
        // scale is 0.5, so they shrink to 10 and 20 and leave no middle. The a + b > 0 test
        // prevents a division by zero.
        float scale = (a + b > total && a + b > 0) ? total / (a + b) : 1.0f;
        float first = a * scale, last = b * scale;
        if (bottomUp) {
            // Node y goes up: the top slice ends at the top.
            out[0] = total;
            // For a total of 100 with 10 at the top and 20 at the bottom, the cuts are 100, 90,
            // 20, 0.
            out[1] = total - first;
            out[2] = last;
            out[3] = 0;
        } else {
            out[0] = 0;
            out[1] = first;
            out[2] = total - last;
            out[3] = total;
        }
    };
    float dstX[4], dstY[4];
    split(size.width, srcX[1], fs.width - srcX[2], dstX, false);
    split(size.height, srcY[1], fs.height - srcY[2], dstY, true);

    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    Quad quads[9];
    size_t n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // dstY falls from row to row while srcY rises, hence the reversed subtraction; the
            // lower edge of a row is dstY[row + 1].
            float w = dstX[col + 1] - dstX[col], h = dstY[row] - dstY[row + 1];
            float sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
            // Cells without area are left out, such as the middle ones when the corners use up the
            // room, so n may be less than 9.
            if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) continue;
            Rect local(dstX[col], dstY[row + 1], w, h);
            // The source cuts count from the frame's corner; adding the frame's own origin places
            // them in the whole texture.
            Rect uv((fr.getMinX() + srcX[col]) / tw, (fr.getMinY() + srcY[row]) / th, sw / tw,
                    sh / th);
            quads[n++] = makeQuad(toWorld, local, uv, color);
        }
    }
    renderer.drawQuads(frame_->getTexture(), quads, n, BlendMode::Normal, getShaderProgram());
}

}  // namespace engine
