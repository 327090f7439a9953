#pragma once
// SpriteFrameCache: the named frames of the sprite atlases.
//
// An atlas is a picture plus a description file. The description keeps the ".plist" names the
// game asks for, but its content is our own small JSON form, written by the content tool:
//
//   {
//     "atlas": 1,
//     "texture": "tarnwick_texture_0.png",
//     "frames": { "item1.png": [x, y, width, height], ... }
//   }
//
// "texture" is looked for beside the description first, then through the search paths.
// Rectangles are in texels from the picture's top-left corner. Entries that are not of this
// form are skipped; a later atlas with a frame of the same name replaces the earlier frame.
//
// Adding an atlas reads its picture's header only (see TextureCache::addImage): frames, sizes
// and texture coordinates are all known before the pixels are decoded at the first draw. The
// frames hold their texture, so the cache tells the texture cache which of those references
// are its own: a picture whose frames nothing else holds counts as unused there.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sprite/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // False (and no frames added) when the file or its picture is missing or malformed.
    bool addSpriteFramesWithFile(const std::string& atlasFile);
    void addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name);
    // Null when no atlas holds that name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) > 0; }
    void removeSpriteFramesFromFile(const std::string& atlasFile);
    void removeAllSpriteFrames();
    std::vector<std::string> getFrameNames() const;
    bool isAtlasLoaded(const std::string& atlasFile) const;

    ~SpriteFrameCache();

private:
    SpriteFrameCache();

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::vector<std::string>> framesByAtlas_;
};

}  // namespace engine
