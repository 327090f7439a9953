/*
 * Turns a picture name into a sprite frame, either by looking up a named frame or by wrapping a
 * texture from the texture cache in a new one.
 */
#include "engine/ui/ImageSource.h"

#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace engine {

RefPtr<SpriteFrame> loadImageFrame(const std::string& name, ImageSource source) {
    if (name.empty()) return nullptr;
    if (source == ImageSource::Frame) {
        return RefPtr<SpriteFrame>(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
    }
    auto texture = TextureCache::getInstance()->addImage(name);
    return texture ? SpriteFrame::create(texture) : nullptr;
}

}  // namespace engine
