/*
 * Opens font files through FreeType and serves line metrics, advances, kerning and anti-aliased
 * glyph coverage from them. FontFace::get turns a file name and size into a shared face by way of
 * a registry, which also holds the font bytes so that several sizes read the file once. Each face
 * fills two caches of its own as it is asked: glyph index and advance per character, and bitmaps
 * per character and stroke width. Both measuring and rasterizing load into the one glyph slot of
 * the FreeType face, so what they need is copied out before the next load.
 */
#include "engine/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

// Faces keep the library alive through this handle, so a label that outlives the cache (at
// exit) still closes its face before the library goes.
using LibraryHandle = std::shared_ptr<FT_LibraryRec_>;
using FontBytes = std::shared_ptr<const std::vector<uint8_t>>;

// Rasterized glyphs kept per face before the cache starts over; plenty for a screen's text.
constexpr size_t kMaxCachedBitmaps = 2048;
constexpr int kMaxStrokePixels = 64;

// Counts cache misses in rasterize, including those where FreeType fails and a blank bitmap is
// stored.
uint64_t renderCount = 0;

// FreeType starts on the first call and the result is kept, so a failed start gives an empty
// handle on later calls too. The deleter shuts the library down when the last holder, this static
// or a face, lets go.
LibraryHandle library() {
    static LibraryHandle lib = [] {
        FT_Library raw = nullptr;
        if (FT_Init_FreeType(&raw) != 0) return LibraryHandle();
        return LibraryHandle(raw, [](FT_Library l) { FT_Done_FreeType(l); });
    }();
    return lib;
}

// FreeType's 26.6 numbers count 64ths of a pixel: 1568 becomes 24.5.
float fromFixed(FT_Pos v) {
    return static_cast<float>(v) / 64.0f;
}

}  // namespace

struct FontFace::Impl {
    LibraryHandle lib;
    FontBytes bytes;  // FreeType reads the font from this memory for as long as the face lives
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    std::string path;
    float pixelSize = 0;
    float ascender = 0, descender = 0, lineHeight = 0;

    struct GlyphInfo {
        FT_UInt index = 0;
        float advance = 0;
    };
    // Both caches are mutable because the const getters fill them on demand.
    mutable std::unordered_map<char32_t, GlyphInfo> glyphs;
    mutable std::unordered_map<uint64_t, GlyphBitmap> bitmaps;
    mutable GlyphBitmap blank;

    // The destructor body runs before the members go, so the face is closed while its font bytes
    // and the library are still held.
    ~Impl() {
        if (stroker) FT_Stroker_Done(stroker);
        if (face) FT_Done_Face(face);
    }

    // A character the font lacks gets index 0, whose glyph is the missing-glyph box, and so that
    // box's advance. If the load fails the advance stays 0, and this result is cached as well.
    const GlyphInfo& info(char32_t cp) const {
        auto it = glyphs.find(cp);
        if (it != glyphs.end()) return it->second;
        GlyphInfo g;
        g.index = FT_Get_Char_Index(face, cp);
        if (FT_Load_Glyph(face, g.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
            g.advance = fromFixed(face->glyph->advance.x);
        }
        return glyphs.emplace(cp, g).first->second;
    }
};

namespace {

// Faces are keyed by resolved path and size in 64ths of a pixel, font bytes by path alone. The
// registry's references keep both alive when no label uses them.
struct Registry {
    std::map<std::pair<std::string, long>, RefPtr<FontFace>> faces;
    std::unordered_map<std::string, FontBytes> files;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

FontFace::FontFace(Key) : impl_(std::make_unique<Impl>()) {}

FontFace::~FontFace() = default;

RefPtr<FontFace> FontFace::get(const std::string& fontFile, float pixelSize) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(pixelSize >= kMinPixelSize && pixelSize <= kMaxPixelSize)) {
        std::fprintf(stderr, "engine: font size %g for %s is out of range\n",
                     static_cast<double>(pixelSize), fontFile.c_str());
        return nullptr;
    }
    const std::string path = FileUtils::getInstance()->fullPathForFilename(fontFile);
    if (path.empty()) {
        std::fprintf(stderr, "engine: font file %s not found\n", fontFile.c_str());
        return nullptr;
    }
    // 26.6 fixed point: fractional sizes are honoured, and equal sizes share a face.
    const long size26 = std::lround(pixelSize * 64.0f);
    // The key uses the rounded size: 24.5 gives 1568, and a request for 24.501 rounds to 1568 as
    // well and finds the same face.
    Registry& reg = registry();
    auto key = std::make_pair(path, size26);
    if (auto it = reg.faces.find(key); it != reg.faces.end()) return it->second;

    LibraryHandle lib = library();
    if (!lib) {
        std::fprintf(stderr, "engine: FreeType could not start\n");
        return nullptr;
    }
    FontBytes bytes;
    if (auto it = reg.files.find(path); it != reg.files.end()) {
        bytes = it->second;
    } else {
        auto data = FileUtils::getInstance()->getDataFromFile(path);
        if (!data || data->empty()) {
            std::fprintf(stderr, "engine: font file %s could not be read\n", path.c_str());
            return nullptr;
        }
        bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*data));
    }

    auto font = makeRef<FontFace>(Key{});
    Impl& im = *font->impl_;
    im.lib = lib;
    im.bytes = bytes;
    im.path = path;
    // The size is taken back from the rounded key, so the face reports what FreeType was really
    // given and not the caller's unrounded number.
    im.pixelSize = static_cast<float>(size26) / 64.0f;
    bool ok = FT_New_Memory_Face(lib.get(), bytes->data(), static_cast<FT_Long>(bytes->size()), 0,
                                 &im.face) == 0;
    // Only scalable outlines: we stroke them and size them freely.
    ok = ok && FT_IS_SCALABLE(im.face) && FT_Set_Char_Size(im.face, 0, size26, 72, 72) == 0;
    // Each step runs only if the one before succeeded. On failure the font is dropped here, and
    // its destructor frees whatever had been opened.
    ok = ok && FT_Stroker_New(lib.get(), &im.stroker) == 0;
    if (!ok) {
        std::fprintf(stderr, "engine: %s is not a font we can use\n", path.c_str());
        return nullptr;
    }
    const FT_Size_Metrics& m = im.face->size->metrics;
    im.ascender = fromFixed(m.ascender);
    // FreeType gives the descender as a negative number below the baseline; the getter promises a
    // positive distance.
    im.descender = std::fabs(fromFixed(m.descender));
    im.lineHeight = fromFixed(m.height);
    // Some fonts leave the line gap out or set it oddly; never let lines overlap.
    if (im.lineHeight < im.ascender + im.descender) im.lineHeight = im.ascender + im.descender;
    if (im.lineHeight <= 0) im.lineHeight = im.pixelSize;

    // Registered only after every step has succeeded, so a file that failed is tried afresh by the
    // next call. For a second size of a known file the first emplace changes nothing.
    reg.files.emplace(path, bytes);
    reg.faces.emplace(key, font);
    return font;
}

const std::string& FontFace::getPath() const {
    return impl_->path;
}
float FontFace::getPixelSize() const {
    return impl_->pixelSize;
}
float FontFace::getAscender() const {
    return impl_->ascender;
}
float FontFace::getDescender() const {
    return impl_->descender;
}
float FontFace::getLineHeight() const {
    return impl_->lineHeight;
}

bool FontFace::hasGlyph(char32_t cp) const {
    return impl_->info(cp).index != 0;
}

float FontFace::getAdvance(char32_t cp) const {
    return impl_->info(cp).advance;
}

// Takes the adjustment for the two glyph indices at this face's size; a font without kerning data,
// or a failed lookup, counts as no adjustment.
float FontFace::getKerning(char32_t left, char32_t right) const {
    if (!FT_HAS_KERNING(impl_->face)) return 0;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(impl_->face, impl_->info(left).index, impl_->info(right).index,
                       FT_KERNING_DEFAULT, &delta) != 0) {
        return 0;
    }
    return fromFixed(delta.x);
}

uint64_t FontFace::getRenderCount() {
    return renderCount;
}

const FontFace::GlyphBitmap& FontFace::rasterize(char32_t cp, int strokePixels) const {
    Impl& im = *impl_;
    if (strokePixels < 0) strokePixels = 0;
    if (strokePixels > kMaxStrokePixels) strokePixels = kMaxStrokePixels;
    // The stroke was clamped to 0..64 above, so it fits the low 8 bits and cannot run into the
    // character: U+0041 with stroke 3 gives 0x4103.
    const uint64_t key = (static_cast<uint64_t>(cp) << 8) | static_cast<uint64_t>(strokePixels);
    if (auto it = im.bitmaps.find(key); it != im.bitmaps.end()) return it->second;
    // Clearing is what ends the life of references handed out earlier; inserting into the map
    // leaves them valid. Callers must therefore finish with one bitmap before asking for another.
    if (im.bitmaps.size() >= kMaxCachedBitmaps) im.bitmaps.clear();

    GlyphBitmap out;
    ++renderCount;
    FT_Glyph glyph = nullptr;
    if (FT_Load_Glyph(im.face, im.info(cp).index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 &&
        FT_Get_Glyph(im.face->glyph, &glyph) == 0) {
        bool ok = true;
        if (strokePixels > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Stroker_Set(im.stroker, static_cast<FT_Fixed>(strokePixels) * 64,
                           FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            // The outside border encloses the glyph too: drawn under the fill, it shows as a rim.
            ok = FT_Glyph_StrokeBorder(&glyph, im.stroker, 0, 1) == 0;
        }
        // The last argument lets FreeType free the outline and put the bitmap glyph in its place.
        // On failure the pointer still holds the old glyph, so the single FT_Done_Glyph below fits
        // both outcomes.
        ok = ok && FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0;
        if (ok) {
            auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
            const FT_Bitmap& bm = bg->bitmap;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.width > 0 && bm.rows > 0) {
                out.width = static_cast<int>(bm.width);
                out.height = static_cast<int>(bm.rows);
                out.left = bg->left;
                out.top = bg->top;
                out.coverage.resize(static_cast<size_t>(out.width) * out.height);
                // Pitch is the step in bytes from one row to the next lower one. With pitch -4 and
                // 3 rows, row 0 starts at buffer + 8 and the following rows at + 4 and + 0.
                const int pitch = bm.pitch;
                // A negative pitch means the rows are stored bottom-up.
                const uint8_t* row0 = pitch >= 0 ? bm.buffer : bm.buffer - pitch * (out.height - 1);
                // Rows are copied one at a time because the pitch may be larger than the width;
                // the coverage is stored without that padding.
                for (int y = 0; y < out.height; ++y) {
                    std::memcpy(&out.coverage[static_cast<size_t>(y) * out.width],
                                row0 + static_cast<ptrdiff_t>(y) * pitch, bm.width);
                }
            }
        }
    }
    if (glyph) FT_Done_Glyph(glyph);
    // Blank and failed glyphs are cached as empty bitmaps too, so a space costs one FreeType load
    // and not one per use.
    return im.bitmaps.emplace(key, std::move(out)).first->second;
}

}  // namespace engine
