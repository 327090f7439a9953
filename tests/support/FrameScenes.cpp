/*
 * Makes small textures and scenes, and checks that redrawing only the changed parts of a frame
 * gives the same pixels as redrawing all of it. expectPartsMatchWhole places generated textures
 * with spriteAt, puts one of them under a ClipNode, then changes the scene step by step. Each
 * partial frame builds on the picture captured before it, so the order of change, capture and
 * invalidation matters.
 */
#include "tests/support/FrameScenes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"

using namespace engine;

namespace testsupport {

void ClipNode::visit(Renderer& renderer, const AffineTransform& parentToWorld, bool parentMoved) {
    // Leaves before pushClip, so that each push keeps its matching pop.
    if (!isVisible()) return;
    AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    renderer.pushClip(toWorld.apply(Rect(Vec2(), getContentSize())));
    // Passes on the parent's transform, not toWorld: this node's own transform would otherwise be
    // applied twice to the children.
    Node::visit(renderer, parentToWorld, parentMoved);
    renderer.popClip();
}

RefPtr<Texture> solidTexture(Color4B c, int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    return Texture::create(image);
}

RefPtr<Sprite> spriteAt(RefPtr<Texture> texture, Rect r) {
    auto s = Sprite::createWithTexture(std::move(texture));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(r.origin);
    // The scale is the wanted size over the texture's own: a content width of 32 stretched over
    // 1080 gives 33.75. The texture must not have a zero side.
    s->setScaleX(r.size.width / s->getContentSize().width);
    s->setScaleY(r.size.height / s->getContentSize().height);
    return s;
}

RefPtr<Texture> blockPicture(const std::string& folder, int w, int h) {
    Image blocks(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = blocks.pixel(x, y);
            // Works from left to right: x = 13 gives 6, then 6, then 180. Red peaks at 210 and
            // green at 180, so both fit a byte.
            p[0] = static_cast<uint8_t>(x / 2 % 8 * 30);
            p[1] = static_cast<uint8_t>(y / 2 % 4 * 60);
            p[2] = 100;
            p[3] = 255;
        }
    }
    if (!blocks.savePng(folder + "/blocks.png")) return nullptr;
    // The folder has to be a search path before the cache is asked for the bare file name.
    FileUtils::getInstance()->addSearchPath(folder, true);
    return TextureCache::getInstance()->addImage("blocks.png");
}

void expectPartsMatchWhole(Scene& scene, FrameRecorder& recorder,
                           const std::function<Image()>& capture, int frameWide, int frameHigh) {
    Image grad(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = grad.pixel(x, y);
            p[0] = static_cast<uint8_t>(x * 8), p[1] = static_cast<uint8_t>(y * 8), p[2] = 60;
            // The four left columns are translucent. Blending them again over old pixels that were
            // not redrawn first would change the colour, and the comparison would show it.
            p[3] = static_cast<uint8_t>(x < 4 ? 120 : 255);
        }
    }
    scene.removeAllChildren();
    scene.addChild(spriteAt(Texture::create(grad), Rect(0, 0, 1080, 1920)));
    auto mover = spriteAt(Texture::create(grad), Rect(100, 300, 230, 170));
    scene.addChild(mover);
    auto turner = spriteAt(solidTexture(Color4B{255, 255, 0, 255}, 2, 2), Rect(600, 600, 200, 120));
    scene.addChild(turner);
    auto glow = spriteAt(solidTexture(Color4B{60, 0, 90, 255}), Rect(500, 1200, 300, 300));
    glow->setBlendMode(BlendMode::Additive);
    scene.addChild(glow);
    auto clip = makeRef<ClipNode>();
    clip->setPosition(Vec2(200, 1400));
    clip->setContentSize(Size(400, 300));
    auto clipped = spriteAt(Texture::create(grad), Rect(-50, -50, 300, 300));
    clip->addChild(clipped);
    scene.addChild(clip);

    // Draws the complete starting picture. Without it the first step would have no earlier frame
    // to update in part.
    capture();
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a move by part of a pixel",
         [&] { mover->setPosition(mover->getPosition() + Vec2(7, 3)); }},
        {"a turn", [&] { turner->setRotation(17); }},
        {"a glow fading", [&] { glow->setOpacity(140); }},
        {"a move inside the clip", [&] { clipped->setPosition(Vec2(130, 40)); }},
        {"new pixels", [&] { turner->getTexture()->replacePixels(grad); }},
        {"one gone", [&] { mover->removeFromParent(); }},
        {"two moves far apart",
         [&] {
             turner->setPosition(Vec2(30, 1700));
             glow->setPosition(Vec2(820, 90));
         }},
    };
    for (const auto& [what, step] : steps) {
        step();
        const Image parts = capture();
        // Read before invalidate() and the second capture, because the recorder then describes the
        // whole frame instead.
        const auto& drawn = recorder.getLastFrameParts();
        const bool partial =
            drawn.size() != 1 || drawn[0].area() < static_cast<long>(frameWide) * frameHigh;
        EXPECT_TRUE(partial) << what << ": drawn whole, nothing tested";
        recorder.invalidate();
        // Also serves as the starting picture for the next step.
        const Image whole = capture();
        ASSERT_FALSE(parts.empty() || whole.empty()) << what;
        EXPECT_TRUE(parts.rgba == whole.rgba) << what;
    }
}

}  // namespace testsupport
