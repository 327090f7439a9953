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
    return full.empty() ? file : full;
}

RefPtr<Texture> TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    const std::string key = keyFor(file);
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    auto image = Image::loadPng(key);
    if (!image) {
        std::fprintf(stderr, "engine: picture %s is missing or damaged\n", file.c_str());
        return nullptr;
    }
    auto texture = Texture::create(*image);
    if (!texture) return nullptr;
    texture->setPath(key);
    textures_.emplace(key, texture);
    return texture;
}

void TextureCache::addTexture(const std::string& key, RefPtr<Texture> texture) {
    if (!texture) return;
    texture->setPath(key);
    textures_[key] = std::move(texture);
}

Texture* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(keyFor(file));
    if (it == textures_.end()) it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second.get();
}

size_t TextureCache::removeUnusedTextures() {
    size_t removed = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            it = textures_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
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
