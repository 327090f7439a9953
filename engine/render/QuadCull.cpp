#include "engine/render/QuadCull.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace engine {

namespace {

// How far inside a cover's edge a pixel centre must lie to count as painted by it: rounding in
// the rasteriser must not be able to leave it out.
constexpr float kMargin = 1.0f / 64;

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

QuadCull::Box QuadCull::intersect(const Box& a, const Box& b) {
    return Box{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
               std::min(a.y1, b.y1)};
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

std::vector<uint8_t> QuadCull::visibleQuads(const std::vector<Draw>& draws,
                                            const std::vector<Quad>& quads) const {
    std::vector<uint8_t> keep(quads.size(), 1);
    if (frame_.empty()) return keep;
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
                keep[i] = 0;
                continue;
            }
            if (!paintsOpaque(d->texture, d->blend, d->program, q)) continue;
            const Box cover = intersect(held(q), sureCut);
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
    return keep;
}

}  // namespace engine
