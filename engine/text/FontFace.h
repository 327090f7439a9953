#pragma once
// FontFace: one font file opened with FreeType at one pixel size, shared by every label that
// uses that pair.
//
// It answers what layout needs (line metrics, advances, kerning) and what rendering needs (a
// glyph's anti-aliased coverage, plain or grown by an outline stroke). Faces are cached per
// (resolved file, size) for the life of the process, and so are the font bytes per file, so
// a font used at several sizes is read once. Main loop only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class FontFace : public Ref {
    struct Key {
        explicit Key() = default;
    };

public:
    // 8-bit coverage, row 0 at the top. `left` / `top` place the bitmap from the pen position on
    // the baseline (y up, so row 0 lies `top` pixels above the baseline).
    struct GlyphBitmap {
        int width = 0, height = 0;
        int left = 0, top = 0;
        std::vector<uint8_t> coverage;
        bool empty() const { return width <= 0 || height <= 0; }
    };

    // Smallest and largest sizes we open a face at; beyond them a label is a mistake.
    static constexpr float kMinPixelSize = 1.0f;
    static constexpr float kMaxPixelSize = 1024.0f;

    // The face for a font found through the search paths, at `pixelSize` (one pixel is one design
    // unit). Null, with one log line, when the file is missing, is not a font FreeType can scale,
    // or the size is outside [kMinPixelSize, kMaxPixelSize].
    static RefPtr<FontFace> get(const std::string& fontFile, float pixelSize);

    explicit FontFace(Key);
    ~FontFace() override;

    const std::string& getPath() const;
    float getPixelSize() const;
    // Distances from the baseline in pixels, both positive.
    float getAscender() const;
    float getDescender() const;
    // Baseline to baseline.
    float getLineHeight() const;

    // A character the font lacks is drawn and measured as the font's missing-glyph box.
    bool hasGlyph(char32_t cp) const;
    float getAdvance(char32_t cp) const;
    // The pen adjustment between two neighbours (usually zero or negative).
    float getKerning(char32_t left, char32_t right) const;

    // The glyph's coverage; with `strokePixels` > 0, the glyph grown by a round stroke of that
    // width (the area an outline fills, glyph included). Empty for blank glyphs such as a space.
    // The reference stays valid until the next rasterize call.
    const GlyphBitmap& rasterize(char32_t cp, int strokePixels) const;

    // Glyphs FreeType has rendered so far, all faces together (what the caches save).
    static uint64_t getRenderCount();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
