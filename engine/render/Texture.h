#pragma once
// Texture: a picture ready to draw, as premultiplied RGBA (row 0 at the top).
//
// One texel is one design unit. A texture made from a file knows its size from the file's
// header and decodes the pixels only when something first asks for them (the GL renderer's
// upload, the headless renderer's first sample of a captured frame, a test reading texels), so
// registering a picture costs no decode. Such a texture can also let go of its pixels again
// (releasePixels: the GL renderer does once the GPU has them, the texture cache does for a
// picture nobody shows) and decodes the file once more if they are asked for later. A texture
// made in memory (labels, generated pictures) has nowhere to get its pixels back from, so it
// always keeps them.
//
// A file that turns out damaged when it is decoded (or changed its size since its header was
// read) leaves the texture without pixels: it draws as nothing, and one log line says why.
// Textures are used on the main loop only; the GL renderer keeps its texture name in the
// backend slot and is told through onBackendRelease when a texture goes away.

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
    // The picture file at `path` (a full path), of the size its header declares; the pixels
    // are decoded on first use.
    static RefPtr<Texture> createFromFile(const std::string& path, const Image::Header& header);
    ~Texture() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const {
        return Size(static_cast<float>(width_), static_cast<float>(height_));
    }
    // getPixelsWide() * getPixelsHigh() * 4 bytes, decoded from the file first when they are
    // not in memory; empty for a damaged file.
    const std::vector<uint8_t>& getPixels() const;
    // The picture at half size (Image::halve, blocks from the top-left corner), for a renderer
    // showing it at half size: halved from the pixels in memory, else decoded from the file
    // straight to half size, so the full pixels are never all in memory (nor kept). Empty for
    // a damaged file or a texture without pixels. Learns opacity as getPixels() does.
    std::vector<uint8_t> getHalvedPixels() const;
    // Whether the pixels are in memory now (asking for them changes that).
    bool hasPixelsInMemory() const { return !pixels_.empty(); }
    // Whether the pixels can be dropped and decoded again from the file.
    bool canReloadPixels() const { return !source_.empty(); }
    // Frees the pixels of a texture that can reload them; false (and nothing changes) for one
    // made in memory. Size, version and backend slot stay, so nothing needs uploading again.
    bool releasePixels() const;
    // Labels redraw into their texture; every change bumps the version. The texture is then a
    // texture made in memory, whatever it was loaded from.
    void replacePixels(const Image& image);
    uint32_t getVersion() const { return version_; }
    // Unique across all textures for the life of the process and renewed with every change of
    // pixels, so equal serials mean the same picture even when a freed texture's address is
    // reused.
    uint64_t getContentSerial() const { return serial_; }

    // Every pixel has alpha 255, so a quad of it at full opacity hides what lies under it and
    // needs no blending. Known once the pixels have been decoded (false until then) and kept
    // when they are released.
    bool isOpaque() const { return opaque_; }
    // The largest rectangle of the texture (in full-size texels) whose pixels are all opaque,
    // so a quad of it hides what lies under that part. Learnt with isOpaque(), and from a
    // half-size copy when only that was decoded (in full-size texels, whole blocks); empty
    // until known, and kept when the pixels are released.
    const Image::PixelBox& opaqueInner() const { return inner_; }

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
    // Gives the backend object back now (the texture stays and uploads again when drawn).
    void releaseBackend() const;

    // Hands freed pixel memory back to the system. The allocator keeps big freed blocks for
    // later use by default, so without this dropping pixels would not shrink the process.
    static void returnFreedMemory();

    Texture() = default;

private:
    void decode() const;
    void learnInner() const;
    static uint64_t nextSerial();

    int width_ = 0, height_ = 0;
    mutable std::vector<uint8_t> pixels_;
    // The file the pixels come from again; empty for a texture made in memory.
    std::string source_;
    // Set once a decode of the source failed, so it is neither retried nor logged again.
    mutable bool damaged_ = false;
    mutable bool opaque_ = false;
    mutable Image::PixelBox inner_;
    uint32_t version_ = 1;
    uint64_t serial_ = nextSerial();
    bool linear_ = true;
    std::string path_;
};

}  // namespace engine
