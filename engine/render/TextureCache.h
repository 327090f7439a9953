#pragma once
// TextureCache: one texture per picture file, shared by every sprite that shows it.
//
// Pictures are found through the search paths and keyed by their full path. Screens that go
// away leave their textures in the cache until removeUnusedTextures() drops the ones nothing
// else holds.

#include <string>
#include <unordered_map>

#include "engine/render/Texture.h"

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // The texture of a PNG file; null when it is missing or does not decode (one log line).
    RefPtr<Texture> addImage(const std::string& file);
    // Registers a texture made in memory under a key of our choosing.
    void addTexture(const std::string& key, RefPtr<Texture> texture);
    Texture* getTextureForKey(const std::string& file) const;

    // Drops every texture that only the cache still holds; returns how many went.
    size_t removeUnusedTextures();
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }

private:
    TextureCache() = default;
    std::string keyFor(const std::string& file) const;

    std::unordered_map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace engine
