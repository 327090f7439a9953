#include "engine/render/Texture.h"

namespace engine {

std::function<void(uint32_t)> Texture::onBackendRelease;

RefPtr<Texture> Texture::create(const Image& image) {
    if (image.empty()) return nullptr;
    auto t = makeRef<Texture>();
    t->replacePixels(image);
    return t;
}

Texture::~Texture() {
    if (backend.handle && onBackendRelease) onBackendRelease(backend.handle);
}

void Texture::replacePixels(const Image& image) {
    width_ = image.width;
    height_ = image.height;
    pixels_.resize(image.rgba.size());
    // Premultiplied alpha blends and filters without dark fringes.
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        unsigned a = image.rgba[i + 3];
        pixels_[i] = static_cast<uint8_t>((image.rgba[i] * a + 127) / 255);
        pixels_[i + 1] = static_cast<uint8_t>((image.rgba[i + 1] * a + 127) / 255);
        pixels_[i + 2] = static_cast<uint8_t>((image.rgba[i + 2] * a + 127) / 255);
        pixels_[i + 3] = static_cast<uint8_t>(a);
    }
    ++version_;
}

}  // namespace engine
