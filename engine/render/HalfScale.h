#pragma once
// HalfScale: when and how a renderer draws a file picture from its half-size copy.
//
// A window showing the design at half size or less (a 540 x 960 window for the 1080 x 1920
// design) shows each pixel of a picture as a quarter of a frame pixel at most: drawing such a
// picture from a copy halved once (Image::halve, 2 x 2 blocks) samples at the size shown, needs
// a quarter of the memory, and gives the same pixels where the quad lies on the half-size grid.
// Both renderers follow these rules, so the desktop looks the same whichever one draws it.

#include "engine/render/Renderer.h"

namespace engine {

class Texture;

struct HalfScale {
    // Whether a frame of this many pixels per design unit shows the design at half size or
    // less, where file pictures draw from their halved copies.
    static bool isHalfScale(float pixelsPerUnitX, float pixelsPerUnitY);
    // Smooth pictures of at least 2 x 2 texels (crisp sampling would lose the pixels it is
    // meant to keep).
    static bool canHalve(const Texture& texture);
    // The halved copy that shows this quad exactly as the full picture would, at `sx` x `sy`
    // frame pixels per design unit: the quad is upright, shows its texels at exactly half a
    // frame pixel each, and every pixel lies over one 2 x 2 block of texels. Blocks start at
    // the picture's edge (x phase 0) or a texel before it (1); the result is x phase + 2 * y
    // phase, or -1 for no copy.
    static int phaseOf(const Quad& q, const Texture& texture, float sx, float sy);
    // Texture coordinates of the picture (0..1) to those of its copy of `phase` (0..1):
    // copy = picture * scale + offset on each axis.
    struct Mapping {
        float scaleU = 1, offsetU = 0, scaleV = 1, offsetV = 0;
    };
    static Mapping mapping(const Texture& texture, int phase);
};

}  // namespace engine
