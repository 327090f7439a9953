#pragma once
// TextureCache: one texture per picture file, shared by every sprite that shows it.
//
// Pictures are found through the search paths and keyed by their full path. Adding one reads
// only its header: the pixels are decoded when it is first drawn (see Texture). Screens that
// go away leave their textures in the cache until removeUnusedTextures() frees the ones nothing
// shows.

#include <functional>
#include <string>
#include <unordered_map>

#include "engine/render/Texture.h"

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // The texture of a PNG or JPEG file, of the size its header declares; null (and one log
    // line) when the file is missing or its header does not read. Damage past the header is
    // found when the pixels are decoded: the texture then draws as nothing.
    RefPtr<Texture> addImage(const std::string& file);
    // Registers a texture made in memory under a key of our choosing.
    void addTexture(const std::string& key, RefPtr<Texture> texture);
    Texture* getTextureForKey(const std::string& file) const;

    // Drops every texture that only the cache still holds, returning how many went, and frees
    // the pixels and the GPU copy of file textures that only other caches hold (they stay
    // registered and decode again when drawn). The freed memory goes back to the system.
    size_t removeUnusedTextures();
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }

    // How many references caches of their own hold to each texture, references that do not
    // mean the picture is shown (the sprite frame cache's frames that nothing else holds).
    // Set by that cache while it exists.
    using Holders = std::unordered_map<const Texture*, int>;
    static std::function<void(Holders&)> countCachedHolders;

private:
    TextureCache() = default;
    std::string keyFor(const std::string& file) const;

    std::unordered_map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace engine
