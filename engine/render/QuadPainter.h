#pragma once
// QuadPainter: paints one textured quad into premultiplied RGBA pixels in memory, the way the
// GL renderer's rasteriser would.
//
// Every quad the scene graph makes is a rectangle mapped by an affine transform, so each is
// painted as a parallelogram: a pixel belongs to it when its centre falls inside (half-open
// edges, so neighbouring slices never paint a seam twice). The texture is sampled bilinear or
// nearest at the pixel centre, with the edge texels repeated beyond the picture (clamp to
// edge), tinted by the premultiplied vertex colour, then blended premultiplied "over" or added.
// All of it is integer arithmetic stepped along each row's span, so a frame of a window's size
// paints in a few milliseconds; the grey and bloom looks stand in for their shader programs.

#include <cstdint>

#include "engine/math/Vec2.h"
#include "engine/render/PixelBox.h"
#include "engine/render/Renderer.h"

namespace engine {

class QuadPainter {
public:
    enum class Look { Plain, Gray, Bloom };

    // The pixels painted into: premultiplied RGBA, row 0 at the top, `width` pixels a row.
    struct Target {
        uint8_t* rgba = nullptr;
        int width = 0, height = 0;
    };
    // What the quad samples: premultiplied RGBA texels, or none for flat colour.
    struct Source {
        const uint8_t* texels = nullptr;
        int width = 0, height = 0;
        bool smooth = true;  // bilinear; nearest otherwise
    };
    // The quad in target pixels (y down): corner `origin`, edges `edgeS` and `edgeT`; its
    // texel coordinates (in texels of the source, not 0..1) at the origin and along each edge.
    struct Shape {
        Vec2 origin, edgeS, edgeT;
        float u = 0, v = 0, uS = 0, vS = 0, uT = 0, vT = 0;
        uint8_t color[4] = {255, 255, 255, 255};  // premultiplied RGBA
    };

    // Paints the pixels of `shape` inside `clip` (target pixels, rows from the top).
    static void paint(const Target& target, const PixelBox& clip, const Source& source,
                      const Shape& shape, BlendMode blend, Look look);
    // Fills `box` (rows from the top) with one premultiplied colour.
    static void fill(const Target& target, const PixelBox& box, const uint8_t rgba[4]);
};

}  // namespace engine
