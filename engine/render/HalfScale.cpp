#include "engine/render/HalfScale.h"

#include <cmath>

#include "engine/render/Texture.h"

namespace engine {

bool HalfScale::isHalfScale(float pixelsPerUnitX, float pixelsPerUnitY) {
    // A little slack for windows a pixel off the exact half of the design.
    constexpr float kMost = 0.5f + 1.0f / 1024;
    return pixelsPerUnitX > 0 && pixelsPerUnitY > 0 && pixelsPerUnitX <= kMost &&
           pixelsPerUnitY <= kMost;
}

bool HalfScale::canHalve(const Texture& texture) {
    return texture.isLinearFilter() && texture.getPixelsWide() >= 2 && texture.getPixelsHigh() >= 2;
}

int HalfScale::phaseOf(const Quad& q, const Texture& texture, float sx, float sy) {
    // Upright, with u along x and v along y (a flip is fine).
    if (q.bl.x != q.tl.x || q.br.x != q.tr.x || q.bl.y != q.br.y || q.tl.y != q.tr.y ||
        q.bl.u != q.tl.u || q.br.u != q.tr.u || q.bl.v != q.br.v || q.tl.v != q.tr.v) {
        return -1;
    }
    // Per axis: the pixels spanned against the texels shown must be exactly one to two, and
    // the picture's own edge must fall on a pixel edge (phase 0) or a pixel's middle (phase
    // 1), so each pixel covers one 2 x 2 block of texels.
    constexpr float kTolerance = 1.0f / 64;
    auto phase = [&](float p0, float p1, float t0, float t1, int texels) {
        const float pixels = p1 - p0, span = (t1 - t0) * static_cast<float>(texels);
        if (span == 0 || std::fabs(std::fabs(pixels) * 2 - std::fabs(span)) > kTolerance) {
            return -1;
        }
        const float edge = p0 - t0 * static_cast<float>(texels) * (pixels / span);
        const float frac = edge - std::floor(edge);
        if (frac <= kTolerance || frac >= 1 - kTolerance) return 0;
        if (std::fabs(frac - 0.5f) <= kTolerance) return 1;
        return -1;
    };
    const int px = phase(q.bl.x * sx, q.br.x * sx, q.bl.u, q.br.u, texture.getPixelsWide());
    if (px < 0) return -1;
    const int py = phase(q.bl.y * sy, q.tl.y * sy, q.bl.v, q.tl.v, texture.getPixelsHigh());
    return py < 0 ? -1 : px + 2 * py;
}

HalfScale::Mapping HalfScale::mapping(const Texture& texture, int phase) {
    const int w = texture.getPixelsWide(), h = texture.getPixelsHigh();
    const int ox = phase & 1, oy = phase >> 1;
    // Texel t of the picture is at (t + phase) / 2 in the copy.
    const float cw = static_cast<float>(2 * Image::halfSize(w, ox));
    const float ch = static_cast<float>(2 * Image::halfSize(h, oy));
    return Mapping{static_cast<float>(w) / cw, static_cast<float>(ox) / cw,
                   static_cast<float>(h) / ch, static_cast<float>(oy) / ch};
}

}  // namespace engine
