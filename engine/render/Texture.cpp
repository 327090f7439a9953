/*
 * Holds a picture's size from the start and turns its file into premultiplied pixels on demand.
 * getPixels() goes through decode(), while getHalvedPixels() loads the file at half size unless
 * full pixels are in memory. Both file paths also record opacity and the opaque rectangle, or set
 * damaged_, which stops later attempts. releasePixels() empties the buffer so that the next
 * getPixels() decodes again, and replacePixels() cuts the link to the file.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

namespace {

// Premultiplied alpha blends and filters without dark fringes; opacity is learnt in the same
// pass, so knowing it costs no second walk.
bool premultiply(std::vector<uint8_t>& rgba) {
    return Image::premultiply(rgba.data(), rgba.size());
}

const std::vector<uint8_t>& noPixels() {
    static const std::vector<uint8_t> none;
    return none;
}

}  // namespace

std::function<void(uint32_t)> Texture::onBackendRelease;

// Counts up before returning, so the first serial is 1. The counter is atomic, so two callers
// cannot get the same number.
uint64_t Texture::nextSerial() {
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}

RefPtr<Texture> Texture::create(const Image& image) {
    if (image.empty()) return nullptr;
    auto t = makeRef<Texture>();
    t->replacePixels(image);
    return t;
}

// path_ and source_ start out equal but serve different ends: setPath() may change the key, while
// reloading keeps using source_.
RefPtr<Texture> Texture::createFromFile(const std::string& path, const Image::Header& header) {
    if (path.empty() || header.width <= 0 || header.height <= 0) return nullptr;
    auto t = makeRef<Texture>();
    t->width_ = header.width;
    t->height_ = header.height;
    t->source_ = path;
    t->path_ = path;
    return t;
}

Texture::~Texture() {
    // Handle 0 stands for no backend object, so a texture that was never uploaded tells the
    // listener nothing.
    if (backend.handle && onBackendRelease) onBackendRelease(backend.handle);
}

// The reference points into the texture itself, so releasePixels() or replacePixels() makes its
// contents go.
const std::vector<uint8_t>& Texture::getPixels() const {
    if (pixels_.empty() && !source_.empty() && !damaged_) decode();
    return pixels_.empty() ? noPixels() : pixels_;
}

void Texture::decode() const {
    auto image = Image::load(source_);
    // The size was already handed out from the header, so pixels of another size would not match
    // the width and height that callers index by.
    if (!image || image->width != width_ || image->height != height_) {
        damaged_ = true;
        if (image) {
            std::fprintf(stderr,
                         "engine: picture %s is now %d x %d, not %d x %d: drawn as nothing\n",
                         source_.c_str(), image->width, image->height, width_, height_);
        } else {
            std::fprintf(stderr, "engine: picture %s is missing or damaged: drawn as nothing\n",
                         source_.c_str());
        }
        return;
    }
    // Premultiplying comes before the move, and learnInner() after it because it reads pixels_.
    opaque_ = premultiply(image->rgba);
    pixels_ = std::move(image->rgba);
    learnInner();
}

std::vector<uint8_t> Texture::getHalvedPixels() const {
    if (!pixels_.empty()) return Image::halve(pixels_.data(), width_, height_, 0, 0);
    if (source_.empty() || damaged_) return {};
    auto half = Image::loadHalved(source_);
    const int hw = Image::halfSize(width_, 0), hh = Image::halfSize(height_, 0);
    if (!half || half->width != hw || half->height != hh) {
        damaged_ = true;
        if (half) {
            std::fprintf(stderr,
                         "engine: picture %s changed its size since it was listed (%d x %d): "
                         "drawn as nothing\n",
                         source_.c_str(), width_, height_);
        } else {
            std::fprintf(stderr, "engine: picture %s is missing or damaged: drawn as nothing\n",
                         source_.c_str());
        }
        return {};
    }
    opaque_ = half->opaque;
    if (opaque_) {
        inner_ = Image::PixelBox{0, 0, width_, height_};
    } else {
        // A block of the copy covers texels [2i, 2i + 2) of the full picture.
        const Image::PixelBox b = Image::opaqueInner(half->rgba.data(), hw, hh);
        // Block bounds double into texels and are cut at the picture's edge: at width 5, a block
        // bound of 3 gives 6 and becomes 5.
        inner_ = b.empty() ? Image::PixelBox{}
                           : Image::PixelBox{2 * b.x0, 2 * b.y0, std::min(width_, 2 * b.x1),
                                             std::min(height_, 2 * b.y1)};
    }
    return std::move(half->rgba);
}

bool Texture::releasePixels() const {
    if (source_.empty()) return false;
    // swap, not clear: clear keeps the capacity.
    std::vector<uint8_t>().swap(pixels_);
    return true;
}

void Texture::releaseBackend() const {
    if (backend.handle && onBackendRelease) onBackendRelease(backend.handle);
    // Emptying the slot keeps the destructor from reporting the same handle a second time.
    backend = BackendSlot{};
}

void Texture::replacePixels(const Image& image) {
    width_ = image.width;
    height_ = image.height;
    source_.clear();
    damaged_ = false;
    pixels_.assign(image.rgba.begin(), image.rgba.end());
    opaque_ = premultiply(pixels_);
    learnInner();
    // The backend slot is left alone; the higher version is what tells that its upload is out of
    // date.
    ++version_;
    serial_ = nextSerial();
}

void Texture::learnInner() const {
    inner_ = opaque_ ? Image::PixelBox{0, 0, width_, height_}
                     : Image::opaqueInner(pixels_.data(), width_, height_);
}

void Texture::returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace engine
