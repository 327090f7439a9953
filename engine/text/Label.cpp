/*
 * Lays out a string in one font face and draws it, with an optional outline and glow. Setters that
 * change geometry call relayout, which computes the lines, the padding and the texture's
 * rectangle; colour changes only mark the pixels stale. The pixels are made later, at draw or
 * getTexture. Normally the whole text is composed into one texture, but a label whose text keeps
 * changing between draws is built from cached per-glyph tiles instead. Both paths read the padding
 * and rectangle left by relayout and use the same pen rounding and blending, so they place glyphs
 * alike.
 */
#include "engine/text/Label.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

namespace {

// A texture side we never exceed; text beyond it (pages of it) is cut off, not a crash.
constexpr float kMaxTextureSide = 4096;
constexpr int kMaxOutlineWidth = 64;
// The halo is a blurred copy of the glyphs; boosted so its inner part reads as light.
constexpr float kGlowGain = 1.6f;

// Zero stands for "not set" in widths and dimensions, so negative, infinite and NaN input all turn
// into that.
float finiteOrZero(float v) {
    return std::isfinite(v) && v > 0 ? v : 0.0f;
}

// A box 100.2 wide with padding 3 gives 101 + 6 = 107 texels. The cap is applied while the value
// is still a float, so a huge box cannot overflow the cast.
int textureSide(float boxSide, int padding) {
    return static_cast<int>(std::min(std::ceil(boxSide) + 2.0f * padding, kMaxTextureSide));
}

// Coverage of one glyph bitmap put into a layer at (x, y), keeping the larger value where
// glyphs overlap. Positions come in as floats so absurd ones are rejected before any cast.
void stamp(std::vector<float>& layer, int width, int height, const FontFace::GlyphBitmap& bm,
           float x, float y) {
    if (bm.empty()) return;
    // Also false for NaN, so the casts below see only positions where the bitmap touches the
    // layer.
    if (!(x > -bm.width && x < width && y > -bm.height && y < height)) return;
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    // The loops start and stop at the layer's edges: with y0 = -3 the first row read is 3, which
    // lands in layer row 0.
    for (int row = std::max(0, -y0); row < bm.height && y0 + row < height; ++row) {
        const uint8_t* src = &bm.coverage[static_cast<size_t>(row) * bm.width];
        float* dst = &layer[static_cast<size_t>(y0 + row) * width];
        for (int col = std::max(0, -x0); col < bm.width && x0 + col < width; ++col) {
            dst[x0 + col] = std::max(dst[x0 + col], src[col] / 255.0f);
        }
    }
}

// Separable Gaussian blur of a coverage layer.
std::vector<float> blur(const std::vector<float>& src, int width, int height, float sigma) {
    // Three sigmas hold nearly all of the curve's weight. Sigma 1.5 gives a reach of 5 and a
    // kernel of 11 weights. glowReach uses the same formula, so the padding has room for the whole
    // halo; sigma must be above zero.
    const int reach = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> kernel(static_cast<size_t>(2 * reach + 1));
    float sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        kernel[static_cast<size_t>(i + reach)] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += kernel[static_cast<size_t>(i + reach)];
    }
    // With weights that sum to 1, a fully covered area wider than the kernel stays at 1.
    for (float& k : kernel) k /= sum;

    // Blurring rows and then columns gives the same result as a square kernel at far less cost: 22
    // products per texel instead of 121 for a reach of 5.
    std::vector<float> across(src.size(), 0.0f), out(src.size(), 0.0f);
    for (int y = 0; y < height; ++y) {
        const float* row = &src[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            float acc = 0;
            // Texels outside the layer count as empty, and the weights are not rescaled for them.
            for (int i = std::max(-reach, -x); i <= reach && x + i < width; ++i) {
                acc += row[x + i] * kernel[static_cast<size_t>(i + reach)];
            }
            across[static_cast<size_t>(y) * width + x] = acc;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float acc = 0;
            for (int i = std::max(-reach, -y); i <= reach && y + i < height; ++i) {
                acc += across[static_cast<size_t>(y + i) * width + x] *
                       kernel[static_cast<size_t>(i + reach)];
            }
            out[static_cast<size_t>(y) * width + x] = acc;
        }
    }
    return out;
}

// Straight-alpha "over" of colour `c` at coverage `cov` onto the pixel (r, g, b, a).
void over(float px[4], Color4B c, float cov) {
    // Colour channels run 0..255 while alpha and coverage run 0..1. Coverage is capped because the
    // boosted glow can pass 1. White at coverage 0.5 over opaque black gives sa 0.5, keep 0.5,
    // alpha 1 and a channel value of 127.5.
    const float sa = c.a / 255.0f * std::min(cov, 1.0f);
    // Besides saving work, this keeps the division below from being 0 / 0 on a clear pixel.
    if (sa <= 0) return;
    const float keep = px[3] * (1 - sa);
    const float oa = sa + keep;
    px[0] = (c.r * sa + px[0] * keep) / oa;
    px[1] = (c.g * sa + px[1] * keep) / oa;
    px[2] = (c.b * sa + px[2] * keep) / oa;
    px[3] = oa;
}

// One glyph layer (the fill, or the outline's rim) in one colour, ready to draw as a quad:
// the same texels the label's own texture would hold where the glyph stands alone.
struct GlyphTile {
    RefPtr<Texture> texture;  // null for a blank glyph
    int left = 0, top = 0;    // top-left texel from the pen position, y down
    int width = 0, height = 0;
};

// Tiles kept before the cache starts over; labels hold on to the tiles they show.
constexpr size_t kMaxCachedTiles = 4096;
// A label whose text changes this often between draws is drawn glyph by glyph from then on.
constexpr int kChangesForGlyphs = 2;
// Longer texts keep one texture: a quad per glyph would cost more draws than it saves.
constexpr size_t kMaxGlyphQuads = 64;

// Tiles are grouped by look and then by character. The face's address can serve as a key because
// the registry in FontFace.cpp holds on to its faces, so an address is not reused for another
// font.
struct TileCache {
    using Look = std::tuple<const FontFace*, int, uint32_t>;  // face, stroke, colour
    std::map<Look, std::unordered_map<char32_t, GlyphTile>> looks;
    // Tiles over all looks together, blank ones included; it must be reset whenever the looks are
    // cleared.
    size_t count = 0;
};

TileCache& tileCache() {
    static TileCache cache;
    return cache;
}

// Finds or makes the tile for one character in one look. The reference holds until a later call
// empties the cache, so callers copy what they keep.
const GlyphTile& glyphTile(const FontFace& face, char32_t cp, int stroke, Color4B color) {
    TileCache& cache = tileCache();
    const uint32_t rgba = (uint32_t{color.r} << 24) | (uint32_t{color.g} << 16) |
                          (uint32_t{color.b} << 8) | uint32_t{color.a};
    auto& tiles = cache.looks[TileCache::Look(&face, stroke, rgba)];
    if (auto it = tiles.find(cp); it != tiles.end()) return it->second;
    if (cache.count >= kMaxCachedTiles) {
        // Clearing destroys the map that `tiles` refers to, so the lookup starts again from the
        // top. The count is then 0, which ends the recursion after one step.
        cache.looks.clear();
        cache.count = 0;
        return glyphTile(face, cp, stroke, color);
    }
    GlyphTile tile;
    const auto& bm = face.rasterize(cp, stroke);
    if (!bm.empty()) {
        // A clear texel all round, so the edges filter exactly as inside the label's texture.
        tile.left = bm.left - 1;
        // The bitmap's top is measured upwards and the tile's downwards, with one more row for the
        // clear border: a top of 10 becomes -11.
        tile.top = -bm.top - 1;
        tile.width = bm.width + 2;
        tile.height = bm.height + 2;
        Image image(tile.width, tile.height);
        for (int row = 0; row < bm.height; ++row) {
            for (int col = 0; col < bm.width; ++col) {
                float px[4] = {0, 0, 0, 0};
                over(px, color, bm.coverage[static_cast<size_t>(row) * bm.width + col] / 255.0f);
                uint8_t* out =
                    &image.rgba[(static_cast<size_t>(row + 1) * tile.width + col + 1) * 4];
                for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::lround(px[c]));
                out[3] = static_cast<uint8_t>(std::lround(px[3] * 255.0f));
            }
        }
        tile.texture = Texture::create(image);
    }
    // A blank glyph is stored without a texture, so spaces are not rasterized again.
    ++cache.count;
    return tiles.emplace(cp, std::move(tile)).first->second;
}

}  // namespace

// The fields are set directly and laid out once at the end, where the setters would lay out each
// time. A font that cannot be opened gives null.
RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile,
                                   float fontSize, Size dimensions, TextHAlignment hAlign,
                                   TextVAlignment vAlign) {
    RefPtr<FontFace> face = FontFace::get(fontFile, fontSize);
    if (!face) return nullptr;
    auto label = makeRef<Label>(Key{}, std::move(face));
    label->text_ = text;
    label->dimensions_ = Size(finiteOrZero(dimensions.width), finiteOrZero(dimensions.height));
    label->hAlign_ = hAlign;
    label->vAlign_ = vAlign;
    label->relayout();
    return label;
}

Label::Label(Key, RefPtr<FontFace> face) : face_(std::move(face)) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

// Counts changes that follow a draw, so several calls between two draws count once. Draw, set,
// draw, set reaches 2 and switches to glyph tiles; filling in a label before it is first shown
// does not.
void Label::setString(const std::string& text) {
    if (text == text_) return;
    if (drawnSinceChange_ && ++changesAfterDraw_ >= kChangesForGlyphs) glyphMode_ = true;
    drawnSinceChange_ = false;
    text_ = text;
    relayout();
}

void Label::setTextColor(Color4B color) {
    if (color == textColor_) return;
    textColor_ = color;
    markPixelsDirty();
}

// A width of zero or less turns the outline off. The width feeds the padding and so needs a new
// layout, while a new colour only needs new pixels.
void Label::enableOutline(Color4B color, int widthPixels) {
    const bool on = widthPixels > 0;
    const int width = on ? std::min(widthPixels, kMaxOutlineWidth) : 0;
    if (on == outline_ && width == outlineWidth_) {
        if (on && !(color == outlineColor_)) markPixelsDirty();
        outlineColor_ = color;
        return;
    }
    outline_ = on;
    outlineWidth_ = width;
    outlineColor_ = color;
    relayout();
}

// Turning the glow on widens the padding and needs a layout; when it is already on, only the
// colour can differ.
void Label::enableGlow(Color4B color) {
    if (glow_) {
        if (!(color == glowColor_)) markPixelsDirty();
        glowColor_ = color;
        return;
    }
    glow_ = true;
    glowColor_ = color;
    relayout();
}

void Label::disableEffect() {
    if (!outline_ && !glow_) return;
    outline_ = false;
    outlineWidth_ = 0;
    glow_ = false;
    relayout();
}

void Label::setMaxLineWidth(float width) {
    width = finiteOrZero(width);
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    relayout();
}

void Label::setDimensions(float width, float height) {
    Size d(finiteOrZero(width), finiteOrZero(height));
    if (d == dimensions_) return;
    dimensions_ = d;
    relayout();
}

void Label::setAlignment(TextHAlignment hAlign) {
    setAlignment(hAlign, vAlign_);
}

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
    if (hAlign == hAlign_ && vAlign == vAlign_) return;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    relayout();
}

void Label::setLineSpacing(float extra) {
    if (!std::isfinite(extra)) extra = 0;
    if (extra == lineSpacing_) return;
    lineSpacing_ = extra;
    relayout();
}

// Each drawing path has its own flag and clears it when it rebuilds, so a label that switches
// paths never shows what the other path last saw.
void Label::markPixelsDirty() {
    renderDirty_ = true;
    glyphsDirty_ = true;
}

// The blur grows with the text but not below 1.5 pixels: size 40 gives 3.2 and a reach of 10, size
// 10 gives 1.5 and a reach of 5.
float Label::glowSigma() const {
    return std::max(1.5f, face_->getPixelSize() * 0.08f);
}

int Label::glowReach() const {
    return static_cast<int>(std::ceil(3 * glowSigma()));
}

// Every change of text, font effect width or box ends here. It must run before any rendering,
// since both paths take their positions from the layout, padding_ and textureRect_ set here.
void Label::relayout() {
    TextLayout::Options options;
    options.maxLineWidth = maxLineWidth_;
    options.dimensions = dimensions_;
    options.hAlign = hAlign_;
    options.vAlign = vAlign_;
    options.lineSpacing = lineSpacing_;
    layout_ = TextLayout::compute(text_, *face_, options);
    markPixelsDirty();

    // Without lines there is nothing to pad or draw, but fixed dimensions still count as the
    // label's size.
    if (layout_.getLines().empty()) {
        padding_ = 0;
        textureRect_ = Rect();
        setContentSize(dimensions_);
        return;
    }
    // Outline and glow add up, because the halo starts from the outline's outer edge: an outline
    // of 2 and a glow reach of 5 need 7 texels on each side.
    padding_ = (outline_ ? outlineWidth_ : 0) + (glow_ ? glowReach() : 0);
    const Size box = layout_.getBoxSize();
    const int texW = textureSide(box.width, padding_);
    const int texH = textureSide(box.height, padding_);
    const float pad = static_cast<float>(padding_);
    // A side the text decides includes the effects; a fixed side lets them spill over it.
    const Size content(dimensions_.width > 0 ? dimensions_.width : static_cast<float>(texW),
                       dimensions_.height > 0 ? dimensions_.height : static_cast<float>(texH));
    const float left = dimensions_.width > 0 ? -pad : 0.0f;
    // This is the texture's upper edge, with y up. For a fixed height of 50 and padding 2 it lies
    // at 52, so a texture 54 high starts at -2. With no fixed height the texture fills the content
    // and starts at 0.
    const float top = dimensions_.height > 0 ? dimensions_.height + pad : content.height;
    textureRect_ = Rect(left, top - texH, static_cast<float>(texW), static_cast<float>(texH));
    setContentSize(content);
}

void Label::renderIfNeeded() {
    if (!renderDirty_) return;
    // Cleared before the early return, so an empty label does not come back here on each draw. An
    // existing texture is kept for reuse, while hasPixels_ stops it from being shown.
    renderDirty_ = false;
    hasPixels_ = false;
    const int width = static_cast<int>(textureRect_.size.width);
    const int height = static_cast<int>(textureRect_.size.height);
    if (layout_.getLines().empty() || width <= 0 || height <= 0) return;

    const size_t count = static_cast<size_t>(width) * height;
    std::vector<float> fill(count, 0.0f), rim;
    if (outline_) rim.assign(count, 0.0f);
    const float pad = static_cast<float>(padding_);
    for (const auto& line : layout_.getLines()) {
        for (const auto& g : line.glyphs) {
            // Whole-pixel pen positions keep the hinted glyphs crisp.
            const float penX = std::floor(pad + line.x + g.x + 0.5f);
            const float penY = std::floor(pad + line.baseline + 0.5f);
            const auto& bm = face_->rasterize(g.codepoint, 0);
            // Layer rows count downwards and bm.top upwards, hence the minus: baseline row 20 with
            // a top of 14 starts at row 6.
            stamp(fill, width, height, bm, penX + bm.left, penY - bm.top);
            if (outline_) {
                // This call may empty the face's bitmap cache and end the life of `bm`, so the
                // fill has to be stamped before it.
                const auto& stroked = face_->rasterize(g.codepoint, outlineWidth_);
                stamp(rim, width, height, stroked, penX + stroked.left, penY - stroked.top);
            }
        }
    }
    std::vector<float> halo;
    // With an outline the halo is blurred from the rim layer, which includes the glyph, so the
    // light begins outside the outline.
    if (glow_) halo = blur(outline_ ? rim : fill, width, height, glowSigma());

    Image image(width, height);
    for (size_t i = 0; i < count; ++i) {
        float px[4] = {0, 0, 0, 0};
        // Layers go on from back to front: glow, outline, then text. A halo value of 0.7 becomes
        // 1.12 here and is capped to 1 in over().
        if (glow_) over(px, glowColor_, halo[i] * kGlowGain);
        if (outline_) over(px, outlineColor_, rim[i]);
        over(px, textColor_, fill[i]);
        uint8_t* out = &image.rgba[i * 4];
        for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::lround(px[c]));
        out[3] = static_cast<uint8_t>(std::lround(px[3] * 255.0f));
    }
    if (texture_) {
        texture_->replacePixels(image);
    } else {
        texture_ = Texture::create(image);
    }
    hasPixels_ = texture_ != nullptr;
}

// The label keeps ownership; null means there is nothing to show.
Texture* Label::getTexture() {
    renderIfNeeded();
    return hasPixels_ ? texture_.get() : nullptr;
}

bool Label::drawsGlyphs() const {
    // Glow stays on the texture path because its blur runs across neighbouring glyphs, which
    // separate tiles cannot reproduce.
    if (!glyphMode_ || glow_ || layout_.getLines().empty()) return false;
    // The texture path cuts oversized text off at its edges; glyph quads would not.
    const Size box = layout_.getBoxSize();
    // Compares the size before textureSide caps it: a box 4090.5 wide with padding 3 needs 4097
    // and stays with the texture.
    if (std::ceil(box.width) + 2.0f * padding_ > kMaxTextureSide ||
        std::ceil(box.height) + 2.0f * padding_ > kMaxTextureSide) {
        return false;
    }
    // Blank characters count too, so 64 glyphs pass and 65 do not, even if some are spaces.
    size_t glyphs = 0;
    for (const auto& line : layout_.getLines()) glyphs += line.glyphs.size();
    return glyphs <= kMaxGlyphQuads;
}

void Label::buildGlyphQuads() {
    glyphsDirty_ = false;
    glyphQuads_.clear();
    const float pad = static_cast<float>(padding_);
    const float top = textureRect_.origin.y + textureRect_.size.height;
    // Every rim first, then every fill: a neighbour's rim never covers a glyph, as in the texture.
    for (int layer = outline_ ? 0 : 1; layer < 2; ++layer) {
        // Layer 0 is the rim and layer 1 the fill; without an outline the loop starts at 1.
        const int stroke = layer == 0 ? outlineWidth_ : 0;
        const Color4B color = layer == 0 ? outlineColor_ : textColor_;
        for (const auto& line : layout_.getLines()) {
            for (const auto& g : line.glyphs) {
                const float penX = std::floor(pad + line.x + g.x + 0.5f);
                const float penY = std::floor(pad + line.baseline + 0.5f);
                // The quad below takes its own reference to the texture, so it survives if a later
                // glyph makes the cache start over.
                const GlyphTile& tile = glyphTile(*face_, g.codepoint, stroke, color);
                if (!tile.texture) continue;
                const float x = textureRect_.origin.x + penX + static_cast<float>(tile.left);
                // Turns the downward tile position into the bottom edge with y up. With top 40,
                // penY 30, tile.top -11 and height 14, y is 40 - 19 - 14 = 7.
                const float y =
                    top - (penY + static_cast<float>(tile.top)) - static_cast<float>(tile.height);
                glyphQuads_.push_back(GlyphQuad{
                    tile.texture,
                    Rect(x, y, static_cast<float>(tile.width), static_cast<float>(tile.height))});
            }
        }
    }
}

void Label::draw(Renderer& renderer, const AffineTransform& toWorld) {
    // Set even when the label is fully transparent, so such draws count towards the switch to
    // glyph tiles as well.
    drawnSinceChange_ = true;
    if (drawsGlyphs()) {
        if (glyphsDirty_) buildGlyphQuads();
        if (getDisplayedOpacity() == 0) return;
        // Displayed colour and opacity travel with the quads and are not baked into the tiles, so
        // a fade needs no rebuild.
        const Color4B tint(getDisplayedColor(), getDisplayedOpacity());
        std::vector<Quad> quads;
        quads.reserve(glyphQuads_.size());
        // Runs of one glyph ("1000") share a draw call.
        for (size_t i = 0; i < glyphQuads_.size();) {
            // Only neighbours in the list are joined, which keeps rims before fills. "1000"
            // without an outline takes two calls, "1010" takes four.
            const Texture* texture = glyphQuads_[i].texture.get();
            quads.clear();
            for (; i < glyphQuads_.size() && glyphQuads_[i].texture.get() == texture; ++i) {
                quads.push_back(makeQuad(toWorld, glyphQuads_[i].rect, Rect(0, 0, 1, 1), tint));
            }
            renderer.drawQuads(texture, quads.data(), quads.size(), BlendMode::Normal,
                               getShaderProgram());
        }
        return;
    }
    renderIfNeeded();
    if (!hasPixels_ || getDisplayedOpacity() == 0) return;
    const Quad quad = makeQuad(toWorld, textureRect_, Rect(0, 0, 1, 1),
                               Color4B(getDisplayedColor(), getDisplayedOpacity()));
    renderer.drawQuads(texture_.get(), &quad, 1, BlendMode::Normal, getShaderProgram());
}

}  // namespace engine
