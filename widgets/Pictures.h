#pragma once
// Pictures: a sprite by name, from an atlas frame when one of that name is loaded, else from the
// picture file. The play code names both kinds the same way ("bg_main.png").

#include <string>

#include "engine/sprite/Scale9Sprite.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ImageSource.h"

namespace pictures {

inline engine::RefPtr<engine::Sprite> sprite(const std::string& name) {
    if (engine::SpriteFrameCache::getInstance()->hasSpriteFrame(name)) {
        return engine::Sprite::createWithSpriteFrameName(name);
    }
    return engine::Sprite::create(name);
}

inline engine::RefPtr<engine::Scale9Sprite> panel(const std::string& name) {
    if (engine::SpriteFrameCache::getInstance()->hasSpriteFrame(name)) {
        return engine::Scale9Sprite::createWithSpriteFrameName(name);
    }
    return engine::Scale9Sprite::create(name);
}

// Where a picture of that name comes from: an atlas frame when one is loaded, else its file.
inline engine::ImageSource sourceOf(const std::string& name) {
    return engine::SpriteFrameCache::getInstance()->hasSpriteFrame(name)
               ? engine::ImageSource::Frame
               : engine::ImageSource::File;
}

// The picture's frame; null when neither an atlas frame nor a file has it.
inline engine::RefPtr<engine::SpriteFrame> frame(const std::string& name) {
    return engine::loadImageFrame(name, sourceOf(name));
}

// A button showing the picture; null when it does not exist.
inline engine::RefPtr<engine::ImageButton> button(const std::string& name) {
    return engine::ImageButton::create(name, "", "", sourceOf(name));
}

}  // namespace pictures
