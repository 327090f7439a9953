#pragma once
// Image: RGBA pixels in memory (8 bits a channel, straight alpha, row 0 at the top), with PNG
// reading and writing through libpng and JPEG reading and writing through libjpeg.
//
// Pictures from outside (a download, a cached file) go through decode(), which tells the format
// by the first bytes, never by a name, and refuses a declared size over its cap before a single
// pixel is decoded or allocated.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/PixelBox.h"

namespace engine {

struct Image {
    // Bigger than any picture the game ships or captures; guards against a hostile header.
    static constexpr int kMaxSide = 16384;
    enum class Format { Unknown, Png, Jpeg };

    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* pixel(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }

    // By the signature at the start of the bytes.
    static Format formatOf(const uint8_t* data, size_t size);

    // What a picture declares about itself, read without decoding a pixel.
    struct Header {
        Format format = Format::Unknown;
        int width = 0;
        int height = 0;
    };
    // A PNG's IHDR or a JPEG's frame header; nullopt for anything else, a header cut short, or
    // a side of 0 or longer than maxSide. A picture whose header reads may still turn out
    // damaged when it is decoded.
    static std::optional<Header> readHeader(const uint8_t* data, size_t size,
                                            int maxSide = kMaxSide);
    // The same for a file, found through the search paths and read only as far as the header
    // (the first 33 bytes of a PNG; a JPEG's segments up to its frame header, skipped over).
    static std::optional<Header> readHeader(const std::string& path, int maxSide = kMaxSide);
    // A PNG or a JPEG; nullopt for anything else, a damaged or cut-short picture, or one whose
    // header declares a side longer than maxSide.
    static std::optional<Image> decode(const uint8_t* data, size_t size, int maxSide = kMaxSide);
    static std::optional<Image> load(const std::string& path, int maxSide = kMaxSide);

    // Any PNG colour type; nullopt for a missing, damaged or absurdly large file.
    static std::optional<Image> loadPng(const std::string& path);
    static std::optional<Image> decodePng(const uint8_t* data, size_t size, int maxSide = kMaxSide);
    // Writes atomically (temporary file + rename); false on failure.
    bool savePng(const std::string& path) const;
    std::optional<std::vector<uint8_t>> encodePng() const;

    // Pixels at half size for a picture shown at half size: premultiplied, each the rounded
    // mean of a 2 x 2 block of premultiplied pixels (odd sizes rounded up, the last row or
    // column standing in for the one beyond it). `opaque`: every pixel had alpha 255.
    struct Halved {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        bool opaque = false;
    };
    // A PNG is decoded row by row straight into the half-size pixels, so its full pixels are
    // never all in memory at once (an interlaced PNG or a JPEG is decoded whole first). Fails
    // as load() does.
    static std::optional<Halved> loadHalved(const std::string& path, int maxSide = kMaxSide);
    // The same from premultiplied pixels in memory, the blocks starting `ox`, `oy` (0 or 1)
    // pixels before the picture's left and top edges (pixels beyond an edge repeat the edge's).
    static std::vector<uint8_t> halve(const uint8_t* premultiplied, int w, int h, int ox, int oy);
    // Pixels of a half-size picture along a side of `pixels`, for blocks starting `phase`
    // pixels before the edge.
    static int halfSize(int pixels, int phase) { return (pixels + phase + 1) / 2; }
    // Straight to premultiplied alpha in place; whether every pixel has alpha 255.
    static bool premultiply(uint8_t* rgba, size_t bytes);
    // Pixel rectangle, half-open, x and y from the top-left.
    // Rows counted from the top.
    using PixelBox = engine::PixelBox;
    // The largest rectangle of pixels that all have alpha 255 (the first found of equal
    // area); empty when no pixel has. Opaque parts of a picture hide what lies under them.
    static PixelBox opaqueInner(const uint8_t* rgba, int w, int h);

    // Grey, colour and progressive JPEGs; CMYK ones are refused. Alpha comes out opaque.
    static std::optional<Image> decodeJpeg(const uint8_t* data, size_t size,
                                           int maxSide = kMaxSide);
    // JPEG has no alpha: it is dropped, the colour under it kept. quality is 1..100.
    std::optional<std::vector<uint8_t>> encodeJpeg(int quality = 90) const;
    bool saveJpeg(const std::string& path, int quality = 90) const;
};

}  // namespace engine
