#include "engine/render/QuadCull.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace engine {

namespace {

// How far inside a cover's edge a pixel centre must lie to count as painted by it: rounding in
// the rasteriser must not be able to leave it out.
constexpr float kMargin = 1.0f / 64;

// Texels left out at each edge of an opaque inner rectangle: a smooth sample reaches a texel
// beyond its own, two in a half-size copy.
constexpr int kInnerInset = 4;
// A cut costs more quads; below this many pixels saved it is not worth it.
constexpr long kMinCutPixels = 4096;

bool uprightAt(const Quad& q) {
    return q.tl.x == q.bl.x && q.tr.x == q.br.x && q.tl.y == q.tr.y && q.bl.y == q.br.y &&
           q.tl.x != q.tr.x && q.tl.y != q.bl.y;
}

bool uprightUv(const Quad& q) {
    return q.tl.u == q.bl.u && q.tr.u == q.br.u && q.tl.v == q.tr.v && q.bl.v == q.br.v &&
           q.tl.u != q.tr.u && q.tl.v != q.bl.v;
}

bool sameColor(const Color4B& a, const Color4B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool transparent(const Quad& q) {
    auto zero = [](const Color4B& c) { return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0; };
    return zero(q.tl.color) && zero(q.bl.color) && zero(q.tr.color) && zero(q.br.color);
}

}  // namespace

QuadCull::QuadCull(Size visible, Size framePixels) {
    const int w = std::max(0, static_cast<int>(std::lround(framePixels.width)));
    const int h = std::max(0, static_cast<int>(std::lround(framePixels.height)));
    frame_ = Box{0, 0, w, h};
    if (visible.width > 0 && visible.height > 0) {
        sx_ = static_cast<float>(w) / visible.width;
        sy_ = static_cast<float>(h) / visible.height;
    } else {
        frame_ = Box{};
    }
}

bool QuadCull::paintsOpaque(const Texture* texture, BlendMode blend, const ShaderProgram* program,
                            const Quad& q) {
    if (blend != BlendMode::Normal || program) return false;
    if (texture && !texture->isOpaque()) return false;
    return q.tl.color.a == 255 && q.bl.color.a == 255 && q.tr.color.a == 255 && q.br.color.a == 255;
}

QuadCull::Box QuadCull::scissor(const std::optional<Rect>& clip, int grow) const {
    if (!clip) return frame_;
    auto px = [](float v, float scale) {
        return static_cast<int>(std::clamp(std::round(v * scale), -1e8f, 1e8f));
    };
    // An empty clip lets nothing through, however the renderers round.
    if (!(clip->size.width > 0 && clip->size.height > 0)) return Box{};
    if (!std::isfinite(clip->getMinX() + clip->getMaxX() + clip->getMinY() + clip->getMaxY())) {
        return grow >= 0 ? frame_ : Box{};
    }
    Box c{px(clip->getMinX(), sx_) - grow, px(clip->getMinY(), sy_) - grow,
          px(clip->getMaxX(), sx_) + grow, px(clip->getMaxY(), sy_) + grow};
    return intersect(frame_, c);
}

QuadCull::Box QuadCull::touched(const Quad& q) const {
    const float xs[4] = {q.tl.x, q.bl.x, q.tr.x, q.br.x};
    const float ys[4] = {q.tl.y, q.bl.y, q.tr.y, q.br.y};
    const auto [minX, maxX] = std::minmax_element(xs, xs + 4);
    const auto [minY, maxY] = std::minmax_element(ys, ys + 4);
    // A far-off or non-finite corner must not overflow the int conversion.
    auto lo = [](float v) { return static_cast<int>(std::clamp(std::floor(v), -1e8f, 1e8f)); };
    auto hi = [](float v) { return static_cast<int>(std::clamp(std::ceil(v), -1e8f, 1e8f)); };
    if (!std::isfinite(*minX + *maxX + *minY + *maxY)) return frame_;
    return Box{lo(*minX * sx_), lo(*minY * sy_), hi(*maxX * sx_), hi(*maxY * sy_)};
}

PixelBox QuadCull::reach(const Quad& q, const std::optional<Rect>& clip) const {
    Box t = touched(q);
    t = Box{t.x0 - 1, t.y0 - 1, t.x1 + 1, t.y1 + 1};
    return intersect(t, scissor(clip, 1));
}

QuadCull::Box QuadCull::held(const Quad& q) const {
    // Axis-aligned: two corners share each x and each y (a flip or a half turn still is).
    const bool upright =
        q.tl.x == q.bl.x && q.tr.x == q.br.x && q.tl.y == q.tr.y && q.bl.y == q.br.y;
    if (!upright) return Box{};
    const float x0 = std::min(q.tl.x, q.tr.x) * sx_, x1 = std::max(q.tl.x, q.tr.x) * sx_;
    const float y0 = std::min(q.tl.y, q.bl.y) * sy_, y1 = std::max(q.tl.y, q.bl.y) * sy_;
    if (!std::isfinite(x0 + x1 + y0 + y1)) return Box{};
    // Pixel i's centre is i + 0.5: held when x0 + margin < i + 0.5 < x1 - margin.
    auto first = [](float v) {
        return static_cast<int>(std::clamp(std::floor(v + kMargin - 0.5f) + 1, -1e8f, 1e8f));
    };
    auto end = [](float v) {
        return static_cast<int>(std::clamp(std::ceil(v - kMargin - 0.5f), -1e8f, 1e8f));
    };
    return Box{first(x0), first(y0), end(x1), end(y1)};
}

QuadCull::Box QuadCull::heldInner(const Texture* texture, const Quad& q) const {
    if (!texture || !uprightAt(q) || !uprightUv(q)) return Box{};
    const Image::PixelBox& in = texture->opaqueInner();
    const float w = static_cast<float>(texture->getPixelsWide());
    const float h = static_cast<float>(texture->getPixelsHigh());
    if (in.empty() || w <= 0 || h <= 0) return Box{};
    const float u0 = std::max((in.x0 + kInnerInset) / w, std::min(q.tl.u, q.tr.u));
    const float u1 = std::min((in.x1 - kInnerInset) / w, std::max(q.tl.u, q.tr.u));
    const float v0 = std::max((in.y0 + kInnerInset) / h, std::min(q.tl.v, q.bl.v));
    const float v1 = std::min((in.y1 - kInnerInset) / h, std::max(q.tl.v, q.bl.v));
    if (!(u0 < u1 && v0 < v1)) return Box{};
    // Texture coordinates outside 0..1 repeat or clamp depending on the renderer.
    if (std::min(q.tl.u, q.tr.u) < 0 || std::max(q.tl.u, q.tr.u) > 1 ||
        std::min(q.tl.v, q.bl.v) < 0 || std::max(q.tl.v, q.bl.v) > 1) {
        return Box{};
    }
    auto xAt = [&](float u) {
        return q.tl.x + (u - q.tl.u) * (q.tr.x - q.tl.x) / (q.tr.u - q.tl.u);
    };
    auto yAt = [&](float v) {
        return q.tl.y + (v - q.tl.v) * (q.bl.y - q.tl.y) / (q.bl.v - q.tl.v);
    };
    Quad inner = q;
    inner.tl.x = inner.bl.x = xAt(u0);
    inner.tr.x = inner.br.x = xAt(u1);
    inner.tl.y = inner.tr.y = yAt(v0);
    inner.bl.y = inner.br.y = yAt(v1);
    return held(inner);
}

bool QuadCull::cutAround(const Texture* texture, const ShaderProgram* program, const Quad& q,
                         const Box& hole, std::vector<Quad>& out) const {
    if (program || !uprightAt(q)) return false;
    if (texture && (!uprightUv(q) || !texture->isLinearFilter())) return false;
    if (!sameColor(q.tl.color, q.bl.color) || !sameColor(q.tl.color, q.tr.color) ||
        !sameColor(q.tl.color, q.br.color)) {
        return false;
    }
    const float minX = std::min(q.tl.x, q.tr.x), maxX = std::max(q.tl.x, q.tr.x);
    const float minY = std::min(q.tl.y, q.bl.y), maxY = std::max(q.tl.y, q.bl.y);
    if (!std::isfinite(minX + maxX + minY + maxY)) return false;
    // One pixel inside the cover: the seam pixels are drawn by both.
    const Box h{hole.x0 + 1, hole.y0 + 1, hole.x1 - 1, hole.y1 - 1};
    if (h.empty()) return false;
    const float hx0 = h.x0 / sx_, hx1 = h.x1 / sx_, hy0 = h.y0 / sy_, hy1 = h.y1 / sy_;
    // A hole reaching past an edge of the quad leaves fewer parts.
    const float cx0 = std::clamp(hx0, minX, maxX), cx1 = std::clamp(hx1, minX, maxX);
    const float cy0 = std::clamp(hy0, minY, maxY), cy1 = std::clamp(hy1, minY, maxY);
    if (!(cx0 < cx1 && cy0 < cy1)) return false;
    auto uAt = [&](float x) {
        return q.tl.u + (x - q.tl.x) * (q.tr.u - q.tl.u) / (q.tr.x - q.tl.x);
    };
    auto vAt = [&](float y) {
        return q.tl.v + (y - q.tl.y) * (q.bl.v - q.tl.v) / (q.bl.y - q.tl.y);
    };
    auto piece = [&](float x0, float x1, float y0, float y1) {
        if (!(x0 < x1 && y0 < y1)) return;
        Quad p = q;
        for (Vertex* c : {&p.tl, &p.bl, &p.tr, &p.br}) {
            const float nx = c->x == minX ? x0 : x1;
            const float ny = c->y == minY ? y0 : y1;
            // Original edges keep their exact coordinates; cut edges get theirs by the same
            // linear map the rasteriser interpolates.
            if (nx != c->x) {
                if (texture) c->u = uAt(nx);
                c->x = nx;
            }
            if (ny != c->y) {
                if (texture) c->v = vAt(ny);
                c->y = ny;
            }
        }
        out.push_back(p);
    };
    piece(minX, maxX, minY, cy0);
    piece(minX, maxX, cy1, maxY);
    piece(minX, cx0, cy0, cy1);
    piece(cx1, maxX, cy0, cy1);
    return true;
}

std::vector<uint8_t> QuadCull::visibleQuads(const std::vector<Draw>& draws,
                                            const std::vector<Quad>& quads) const {
    std::vector<uint8_t> keep = plan(draws, quads).keep;
    for (uint8_t& k : keep) k = k != kDrop;
    return keep;
}

QuadCull::Plan QuadCull::plan(const std::vector<Draw>& draws,
                              const std::vector<Quad>& quads) const {
    Plan out;
    std::vector<uint8_t>& keep = out.keep;
    keep.assign(quads.size(), kDraw);
    if (frame_.empty()) return out;
    std::vector<Box> covers;
    covers.reserve(kMaxCovers);
    // Last drawn first: what a quad hides is drawn before it.
    for (auto d = draws.rbegin(); d != draws.rend(); ++d) {
        const Box cut = scissor(d->clip, 1), sureCut = scissor(d->clip, -1);
        const size_t end = std::min(quads.size(), d->first + d->count);
        for (size_t i = end; i-- > d->first;) {
            const Quad& q = quads[i];
            const Box reach = intersect(touched(q), cut);
            bool hidden = reach.empty() || (!d->program && transparent(q));
            for (size_t c = 0; !hidden && c < covers.size(); ++c)
                hidden = covers[c].contains(reach);
            if (hidden) {
                keep[i] = kDrop;
                continue;
            }
            // The cover hiding most of it, if cutting that part away saves enough.
            const Box* best = nullptr;
            long bestArea = kMinCutPixels;
            for (const Box& c : covers) {
                const long a = intersect(c, reach).area();
                if (a > bestArea) {
                    bestArea = a;
                    best = &c;
                }
            }
            if (best) {
                const size_t first = out.pieces.size();
                if (cutAround(d->texture, d->program, q, *best, out.pieces)) {
                    keep[i] = kCut;
                    out.cuts.push_back({i, first, out.pieces.size() - first});
                }
            }
            Box cover;
            if (paintsOpaque(d->texture, d->blend, d->program, q)) {
                cover = intersect(held(q), sureCut);
            } else if (paintsOpaque(nullptr, d->blend, d->program, q)) {
                cover = intersect(heldInner(d->texture, q), sureCut);
            }
            if (cover.empty()) continue;
            if (covers.size() < kMaxCovers) {
                covers.push_back(cover);
            } else {
                // Keep the biggest: they hide the most.
                auto smallest = std::min_element(
                    covers.begin(), covers.end(),
                    [](const Box& a, const Box& b) { return a.area() < b.area(); });
                if (smallest->area() < cover.area()) *smallest = cover;
            }
        }
    }
    std::reverse(out.cuts.begin(), out.cuts.end());
    return out;
}

}  // namespace engine
