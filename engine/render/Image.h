#pragma once
// Image: RGBA pixels in memory (8 bits a channel, straight alpha, row 0 at the top), with PNG
// reading and writing through libpng.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Image {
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

    // Any PNG colour type; nullopt for a missing, damaged or absurdly large file.
    static std::optional<Image> loadPng(const std::string& path);
    static std::optional<Image> decodePng(const uint8_t* data, size_t size);
    // Writes atomically (temporary file + rename); false on failure.
    bool savePng(const std::string& path) const;
    std::optional<std::vector<uint8_t>> encodePng() const;
};

}  // namespace engine
