// Atlas descriptions as a damaged or hostile file may hold them, beside a 16 x 8 picture
// "t.png". A refused description adds no frame; an accepted one adds only frames of positive
// size inside their picture, and removing the atlas removes every one of them.

#include <cmath>

#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
// Sizes are x1 - x0 in floats, so x0 + size may round a hair past the edge.
constexpr float kSlack = 1e-4f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string atlas = fuzz::scratchFolder() + "fuzz.plist";
    static const bool ready = [] {
        fuzz::startDirector();
        fuzz::check(engine::Image(16, 8).savePng(fuzz::scratchFolder() + "t.png"),
                    "cannot write the picture");
        return true;
    }();
    (void)ready;
    fuzz::writeFile(atlas, fuzz::text(data, size));

    auto* cache = engine::SpriteFrameCache::getInstance();
    const bool added = cache->addSpriteFramesWithFile(atlas);
    const auto names = cache->getFrameNames();
    if (!added) fuzz::check(names.empty(), "a refused atlas added frames");
    for (const auto& name : names) {
        const engine::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        fuzz::check(frame != nullptr && frame->getTexture() != nullptr, "a listed frame is missing",
                    name);
        const engine::Rect& r = frame->getRect();
        const float w = static_cast<float>(frame->getTexture()->getPixelsWide());
        const float h = static_cast<float>(frame->getTexture()->getPixelsHigh());
        fuzz::check(r.size.width > 0 && r.size.height > 0, "a frame of no size", name);
        fuzz::check(r.getMinX() >= 0 && r.getMinY() >= 0 && r.getMaxX() <= w + kSlack &&
                        r.getMaxY() <= h + kSlack,
                    "a frame outside its picture", name);
        const engine::Rect uv = frame->getUVRect();
        fuzz::check(uv.getMinX() >= 0 && uv.getMinY() >= 0 && uv.getMaxX() <= 1 + kSlack &&
                        uv.getMaxY() <= 1 + kSlack,
                    "texture coordinates outside the picture", name);
    }
    cache->removeSpriteFramesFromFile(atlas);
    fuzz::check(cache->getFrameNames().empty(), "frames outlived their atlas");
    engine::TextureCache::getInstance()->removeUnusedTextures();
    return 0;
}
