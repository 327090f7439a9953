/*
 * Maps picture names to shared textures, so asking twice for one file gives the same object.
 * Lookups turn the name into a full path first, and the map holds one reference to each texture.
 * removeUnusedTextures() compares reference counts with that one reference, and with those
 * reported through countCachedHolders, to decide what to erase and what only to strip of its
 * pixels.
 */
#include "engine/render/TextureCache.h"

#include <cstdio>
#include <memory>

#include "engine/storage/FileUtils.h"

namespace engine {

namespace {
std::unique_ptr<TextureCache>& instance() {
    static std::unique_ptr<TextureCache> cache;
    return cache;
}
}  // namespace

TextureCache* TextureCache::getInstance() {
    if (!instance()) instance().reset(new TextureCache());
    return instance().get();
}

void TextureCache::destroyInstance() {
    instance().reset();
}

std::string TextureCache::keyFor(const std::string& file) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    // A name that no search path resolves is used as it stands, so keys of textures made in memory
    // still work.
    return full.empty() ? file : full;
}

RefPtr<Texture> TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    const std::string key = keyFor(file);
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    // Only the size now: the pixels are decoded when the texture is first drawn.
    auto header = Image::readHeader(key);
    if (!header) {
        std::fprintf(stderr, "engine: picture %s is missing or damaged\n", file.c_str());
        return nullptr;
    }
    auto texture = Texture::createFromFile(key, *header);
    if (!texture) return nullptr;
    textures_.emplace(key, texture);
    return texture;
}

void TextureCache::addTexture(const std::string& key, RefPtr<Texture> texture) {
    if (!texture) return;
    texture->setPath(key);
    // An existing entry under this key is replaced; whoever holds the old texture keeps it alive.
    textures_[key] = std::move(texture);
}

Texture* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(keyFor(file));
    // addTexture() stores its key unresolved, so a name that also resolves to a file is found only
    // by this second lookup.
    if (it == textures_.end()) it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second.get();
}

std::function<void(TextureCache::Holders&)> TextureCache::countCachedHolders;

size_t TextureCache::removeUnusedTextures() {
    Holders cached;
    if (countCachedHolders) countCachedHolders(cached);
    size_t removed = 0;
    bool freed = false;
    for (auto it = textures_.begin(); it != textures_.end();) {
        const Texture* texture = it->second.get();
        const int holders = texture->getReferenceCount();
        if (holders == 1) {
            // Asked before the erase, which destroys the texture because the map held its last
            // reference.
            freed = freed || texture->hasPixelsInMemory();
            it = textures_.erase(it);
            ++removed;
            continue;
        }
        // Held only by other caches (an atlas's frames nobody shows): the texture stays for
        // them, but its pixels and its GPU copy go until it is drawn again.
        auto c = cached.find(texture);
        // With 4 references reported by other caches, a count of 5 means nobody else holds it; a
        // count of 6 means something does, and its pixels stay.
        if (c != cached.end() && holders == 1 + c->second && texture->canReloadPixels()) {
            freed = freed || texture->hasPixelsInMemory();
            texture->releasePixels();
            texture->releaseBackend();
        }
        ++it;
    }
    if (freed) Texture::returnFreedMemory();
    return removed;
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            // The erase invalidates the iterator, so the loop ends here; the same texture under a
            // second key would stay registered.
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& file) {
    if (textures_.erase(keyFor(file)) == 0) textures_.erase(file);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace engine
