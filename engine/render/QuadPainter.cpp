#include "engine/render/QuadPainter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine {

static_assert(std::endian::native == std::endian::little,
              "pixels are read as 32-bit words with red in the low byte");

namespace {

// A pixel as one word: red in the low byte, alpha in the high one.
inline uint32_t load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// x / 255 rounded, for x up to 255 * 255.
inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Each byte of a + b, at most 255. Two bytes go in each half of a word with room to carry.
inline uint32_t addSaturated(uint32_t a, uint32_t b) {
    uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu);
    uint32_t ag = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu);
    uint32_t m = rb & 0x01000100u;
    rb = (rb | (m - (m >> 8))) & 0x00FF00FFu;
    m = ag & 0x01000100u;
    ag = (ag | (m - (m >> 8))) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// Premultiplied "over": s + d * (255 - s.alpha) / 255 in each byte, rounded.
inline uint32_t over(uint32_t d, uint32_t s) {
    const uint32_t keep = 255 - (s >> 24);
    uint32_t rb = (d & 0x00FF00FFu) * keep + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((d >> 8) & 0x00FF00FFu) * keep + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return addSaturated(s, rb | ag);
}

// a + (b - a) * f / 256 in each byte, f in 0..255.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

inline uint32_t tint(uint32_t p, const uint8_t c[4]) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out |= div255(((p >> (8 * i)) & 0xFF) * c[i]) << (8 * i);
    return out;
}

inline uint32_t applyLook(uint32_t p, QuadPainter::Look look) {
    const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF, a = p >> 24;
    if (look == QuadPainter::Look::Gray) {
        const uint32_t y = (77 * r + 150 * g + 29 * b + 128) >> 8;
        return y | (y << 8) | (y << 16) | (a << 24);
    }
    // Brighter, and a little light even where the picture is dark.
    const uint32_t lift = div255(12 * a);
    auto up = [&](uint32_t c) { return std::min(a, ((c * 346 + 128) >> 8) + lift); };
    return up(r) | (up(g) << 8) | (up(b) << 16) | (a << 24);
}

inline int clampInt(int64_t v, int lo, int hi) {
    return static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
}

// The integer x nearest to a float bound, kept in a range where the arithmetic stays sane.
inline int64_t toColumn(double v) {
    return static_cast<int64_t>(std::clamp(v, -1e9, 1e9));
}

}  // namespace

void QuadPainter::fill(const Target& target, const PixelBox& box, const uint8_t rgba[4]) {
    const PixelBox b = intersect(box, PixelBox{0, 0, target.width, target.height});
    if (b.empty()) return;
    const uint32_t c = load(rgba);
    for (int y = b.y0; y < b.y1; ++y) {
        uint8_t* row = target.rgba + (static_cast<size_t>(y) * target.width + b.x0) * 4;
        for (int x = b.x0; x < b.x1; ++x, row += 4) store(row, c);
    }
}

void QuadPainter::paint(const Target& target, const PixelBox& clipBox, const Source& source,
                        const Shape& q, BlendMode blend, Look look) {
    const Vec2 o = q.origin, es = q.edgeS, et = q.edgeT;
    const double det = static_cast<double>(es.x) * et.y - static_cast<double>(es.y) * et.x;
    if (std::fabs(det) < 1e-6) return;
    const bool textured = source.texels && source.width > 0 && source.height > 0;

    const PixelBox clip = intersect(clipBox, PixelBox{0, 0, target.width, target.height});
    const Vec2 corners[4] = {o, o + es, o + et, o + es + et};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const int x0 = std::max(clip.x0, clampInt(toColumn(std::floor(minX)), clip.x0, clip.x1));
    const int x1 = std::min(clip.x1, clampInt(toColumn(std::ceil(maxX)), clip.x0, clip.x1));
    const int y0 = std::max(clip.y0, clampInt(toColumn(std::floor(minY)), clip.y0, clip.y1));
    const int y1 = std::min(clip.y1, clampInt(toColumn(std::ceil(maxY)), clip.y0, clip.y1));
    if (x0 >= x1 || y0 >= y1) return;

    // At the centre of pixel (x, y): s = sRow + dsdx * x, t = tRow + dtdx * x, where the quad
    // is origin + s * edgeS + t * edgeT; the texel coordinates follow s and t.
    const double inv = 1.0 / det;
    const double dsdx = et.y * inv, dtdx = -es.y * inv;
    const double dudx = q.uS * dsdx + q.uT * dtdx, dvdx = q.vS * dsdx + q.vT * dtdx;
    const double ox = 0.5 - o.x;
    // Bilinear samples the four texels around the point, so it starts half a texel back.
    const double shift = textured && source.smooth ? 0.5 : 0.0;
    constexpr double kNudge = 1.0 / 32;  // of the fixed-point unit: above float rounding
    const int w = source.width, h = source.height;
    const uint8_t* texels = source.texels;
    const bool tinted = load(q.color) != 0xFFFFFFFFu;
    const uint32_t flat = load(q.color);

    for (int y = y0; y < y1; ++y) {
        const double py = y + 0.5 - o.y;
        const double sRow = (ox * et.y - py * et.x) * inv;
        const double tRow = (es.x * py - es.y * ox) * inv;
        auto inside = [&](int x) {
            const double s = sRow + dsdx * x, t = tRow + dtdx * x;
            return s >= 0 && s < 1 && t >= 0 && t < 1;
        };
        // The span where both s and t lie in [0, 1), found from the bounds and then checked
        // against the test itself at both ends (the shape is convex, so that settles it).
        int64_t lo = x0, hi = x1;
        auto narrow = [&](double f0, double k) {
            if (k == 0) {
                if (!(f0 >= 0 && f0 < 1)) hi = lo;
                return;
            }
            const double a = -f0 / k, b = (1 - f0) / k;
            lo = std::max(lo, toColumn(std::floor(std::min(a, b))) - 1);
            hi = std::min(hi, toColumn(std::ceil(std::max(a, b))) + 2);
        };
        narrow(sRow, dsdx);
        narrow(tRow, dtdx);
        int xa = static_cast<int>(std::max<int64_t>(lo, x0));
        int xb = static_cast<int>(std::min<int64_t>(hi, x1));
        while (xa < xb && !inside(xa)) ++xa;
        while (xb > xa && !inside(xb - 1)) --xb;
        if (xa >= xb) continue;

        uint8_t* d = target.rgba + (static_cast<size_t>(y) * target.width + xa) * 4;
        if (!textured) {
            for (int x = xa; x < xb; ++x, d += 4) {
                uint32_t s = look == Look::Plain ? flat : applyLook(flat, look);
                store(d,
                      blend == BlendMode::Additive ? addSaturated(load(d), s) : over(load(d), s));
            }
            continue;
        }
        // Texel coordinates at x = 0 of this row, then per pixel from there, never stepped:
        // the slices a quad is cut into (QuadCull) then sample exactly what the whole quad
        // does. The nudge keeps a point that lies exactly on a texel boundary on one side of
        // it whatever the rounding of the arithmetic before.
        const double uRow = q.u + q.uS * sRow + q.uT * tRow - shift;
        const double vRow = q.v + q.vS * sRow + q.vT * tRow - shift;
        const double unit = source.smooth ? 256.0 : 1.0;
        auto fixedAt = [&](double row, double step, int x) {
            return static_cast<int64_t>(
                std::floor(std::clamp((row + step * x) * unit, -1e9, 1e9) + kNudge));
        };
        for (int x = xa; x < xb; ++x, d += 4) {
            const int64_t u = fixedAt(uRow, dudx, x), v = fixedAt(vRow, dvdx, x);
            uint32_t s;
            if (source.smooth) {
                const int64_t iu = u >> 8, iv = v >> 8;
                const uint32_t fu = static_cast<uint32_t>(u) & 0xFF;
                const uint32_t fv = static_cast<uint32_t>(v) & 0xFF;
                const int ua = clampInt(iu, 0, w - 1), ub = clampInt(iu + 1, 0, w - 1);
                const uint8_t* ra = texels + static_cast<size_t>(clampInt(iv, 0, h - 1)) * w * 4;
                const uint8_t* rb =
                    texels + static_cast<size_t>(clampInt(iv + 1, 0, h - 1)) * w * 4;
                s = lerp(lerp(load(ra + ua * 4), load(ra + ub * 4), fu),
                         lerp(load(rb + ua * 4), load(rb + ub * 4), fu), fv);
            } else {
                s = load(texels +
                         (static_cast<size_t>(clampInt(v, 0, h - 1)) * w + clampInt(u, 0, w - 1)) *
                             4);
            }
            if (tinted) s = tint(s, q.color);
            if (look != Look::Plain) s = applyLook(s, look);
            if (blend == BlendMode::Additive) {
                if (s) store(d, addSaturated(load(d), s));
            } else if ((s >> 24) == 255) {
                store(d, s);
            } else if (s) {
                store(d, over(load(d), s));
            }
        }
    }
}

}  // namespace engine
