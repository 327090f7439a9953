/*
 * Maps points and rectangles through a 2D affine transform, and builds, combines and inverts such
 * transforms.
 */
#pragma once
// AffineTransform: a 2D affine map, x' = a*x + c*y + tx, y' = b*x + d*y + ty.

#include <algorithm>
#include <cmath>

#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

namespace engine {

// The default member values form the identity, which is what the empty braces in identity() yield.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Positive degrees turn clockwise on screen, as every rotation in the game does.
    static AffineTransform rotation(float degrees) {
        // With y up, rotation(90) gives a = 0, b = -1, c = 1, d = 0, so (1, 0) lands on (0, -1):
        // right turns to down.
        float r = degrees * 3.14159265358979323846f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, -sn, sn, cs, 0, 0};
    }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Rect apply(const Rect& r) const {
        // Rotation or a negative scale can make any corner the extreme one, so all four are
        // mapped; the result is the upright box around them.
        Vec2 p0 = apply(Vec2(r.getMinX(), r.getMinY())), p1 = apply(Vec2(r.getMaxX(), r.getMinY()));
        Vec2 p2 = apply(Vec2(r.getMinX(), r.getMaxY())), p3 = apply(Vec2(r.getMaxX(), r.getMaxY()));
        float x0 = std::min({p0.x, p1.x, p2.x, p3.x}), x1 = std::max({p0.x, p1.x, p2.x, p3.x});
        float y0 = std::min({p0.y, p1.y, p2.y, p3.y}), y1 = std::max({p0.y, p1.y, p2.y, p3.y});
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // (this * o): first o, then this.
    constexpr AffineTransform operator*(const AffineTransform& o) const {
        // Order matters: translation(10, 0) * scale(2, 2) takes (1, 0) to (12, 0), the reverse
        // order to (22, 0).
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A flattened map such as scale(0, 1) has no inverse; the identity is returned instead of
        // dividing by zero.
        if (det == 0.0f) return identity();
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

}  // namespace engine
