#pragma once
// Pictures: a sprite by name, from an atlas frame when one of that name is loaded, else from the
// picture file. The play code names both kinds the same way ("bg_main.png").

#include <string>

#include "engine/sprite/Scale9Sprite.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"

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

}  // namespace pictures
