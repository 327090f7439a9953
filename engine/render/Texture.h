#pragma once
// Texture: a picture ready to draw, kept in memory as premultiplied RGBA (row 0 at the top).
//
// One texel is one design unit. The pixels stay in memory so the headless renderer can paint
// them and the desktop renderer can upload them again; the GL renderer keeps its texture name in
// the backend slot and is told through onBackendRelease when a texture goes away.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Size.h"
#include "engine/render/Image.h"

namespace engine {

class Texture : public Ref {
public:
    // From straight-alpha pixels; null for an empty image.
    static RefPtr<Texture> create(const Image& image);
    ~Texture() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const {
        return Size(static_cast<float>(width_), static_cast<float>(height_));
    }
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    // Labels redraw into their texture; every change bumps the version.
    void replacePixels(const Image& image);
    uint32_t getVersion() const { return version_; }

    // Smooth (bilinear) or crisp (nearest) sampling.
    void setLinearFilter(bool on) { linear_ = on; }
    bool isLinearFilter() const { return linear_; }

    // The file it was loaded from, if any (the texture cache's key).
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& p) { path_ = p; }

    // For the renderer that uploads it: its own name for the texture and the version uploaded.
    struct BackendSlot {
        uint32_t handle = 0;
        uint32_t version = 0;
    };
    mutable BackendSlot backend;
    // Called with the backend handle of a texture being destroyed (set by the GL renderer).
    static std::function<void(uint32_t)> onBackendRelease;

    Texture() = default;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    uint32_t version_ = 1;
    bool linear_ = true;
    std::string path_;
};

}  // namespace engine
