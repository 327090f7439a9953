#pragma once
// QuadCull: finds the quads of a whole recorded frame that add nothing to its picture, so the
// frame can be drawn without them.
//
// A quad adds nothing when no pixel centre of it lies inside the frame and its clip, when it is
// fully transparent (every corner colour zero through the default program: nothing is added
// in either blend mode), or when every pixel it can touch is painted over later by an opaque
// cover: an axis-aligned quad of the default program, normal blend, full opacity at every
// corner and a texture that is opaque throughout (or flat colour). Such a cover replaces
// each pixel whose centre it holds, whatever was there, so the quads under it never show.
// A texture with transparent parts covers with its opaque inner rectangle (Texture::opaqueInner,
// a few texels inside so filtering cannot reach past it) where the quad maps it upright.
// Coverage is judged in frame pixels with a margin, on the side of drawing: a quad is kept
// unless it is certainly hidden, so the picture does not change.
//
// A quad partly under a cover (a backdrop under the playfield) can instead be cut into the
// parts around the cover, up to four rectangles with texture coordinates cut to match, when
// that draws the same pixels: upright, axis-aligned texture coordinates, one colour at every
// corner, the default program, smooth or no texture. Cut edges lie on pixel boundaries one
// pixel inside the cover, so each pixel left keeps the sample it had and the seam pixels are
// still drawn by both.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/PixelBox.h"
#include "engine/render/Renderer.h"

namespace engine {

class QuadCull {
public:
    // One submission of the frame, in drawing order: quads [first, first + count) of the
    // frame's quad list, under `clip` (the world clip in force, already intersected) if any.
    struct Draw {
        const Texture* texture = nullptr;
        BlendMode blend = BlendMode::Normal;
        const ShaderProgram* program = nullptr;
        size_t first = 0, count = 0;
        std::optional<Rect> clip;
    };

    // Covers remembered at most: the big backdrops come first, and comparing with a few
    // keeps the pass cheap for frames of thousands of quads.
    static constexpr size_t kMaxCovers = 8;

    // `visible` is the design area shown, `framePixels` the picture's size.
    QuadCull(Size visible, Size framePixels);

    // One flag per quad of `quads` (1: draw it), given every draw of the frame.
    std::vector<uint8_t> visibleQuads(const std::vector<Draw>& draws,
                                      const std::vector<Quad>& quads) const;

    // What to draw of a frame: `keep` holds kDrop, kDraw or kCut per quad; a cut quad is drawn
    // as `pieces[cuts[k].first, + cuts[k].count)` instead, cuts in rising quad order.
    static constexpr uint8_t kDrop = 0, kDraw = 1, kCut = 2;
    struct Cut {
        size_t quad = 0, first = 0, count = 0;
    };
    struct Plan {
        std::vector<uint8_t> keep;
        std::vector<Cut> cuts;
        std::vector<Quad> pieces;
    };
    Plan plan(const std::vector<Draw>& draws, const std::vector<Quad>& quads) const;

    // Frame pixels (y up) that drawing the quad under `clip` may change, with a pixel to
    // spare on each side; empty when none.
    PixelBox reach(const Quad& q, const std::optional<Rect>& clip) const;

    // Whether a quad of this texture, blend and program paints every pixel it holds opaque.
    static bool paintsOpaque(const Texture* texture, BlendMode blend, const ShaderProgram* program,
                             const Quad& quad);

private:
    // Frame pixels, y up.
    using Box = PixelBox;
    // The pixels a draw under `clip` may touch at all: the frame, cut by the clip, grown by
    // `grow` pixels on each side (negative: shrunk), since renderers round clip edges their
    // own way.
    Box scissor(const std::optional<Rect>& clip, int grow) const;
    // Pixels the quad may touch (its bounding box, rounded outwards).
    Box touched(const Quad& q) const;
    // Pixels whose centres an axis-aligned quad holds for certain; empty if it is not one.
    Box held(const Quad& q) const;
    // Pixels a quad of a texture with an opaque inner rectangle paints opaque for certain.
    Box heldInner(const Texture* texture, const Quad& q) const;
    // The parts of `q` outside `hole` (frame pixels), appended to `out`; false (nothing
    // appended) when cutting it could change a pixel.
    bool cutAround(const Texture* texture, const ShaderProgram* program, const Quad& q,
                   const Box& hole, std::vector<Quad>& out) const;

    float sx_ = 0, sy_ = 0;
    Box frame_;
};

}  // namespace engine
