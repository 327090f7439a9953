#include "engine/ui/ProgressTimer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;
// Strips along the slanted edge of a sweep. The GL renderer draws each strip's trapezoid
// exactly; the software renderer squares it off, so more strips mean a smoother edge there.
constexpr int kSweepStrips = 8;

uint8_t mul(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}
}  // namespace

RefPtr<ProgressTimer> ProgressTimer::create(RefPtr<Sprite> sprite) {
    if (!sprite) return nullptr;
    auto timer = makeRef<ProgressTimer>();
    timer->setSprite(std::move(sprite));
    return timer;
}

ProgressTimer::ProgressTimer() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

void ProgressTimer::setSprite(RefPtr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    setContentSize(sprite_ ? sprite_->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) {
    percentage_ = std::isnan(percentage) ? 0.0f : std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    auto unit = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
    midpoint_ = Vec2(unit(midpoint.x), unit(midpoint.y));
}

void ProgressTimer::setBarChangeRate(Vec2 rate) {
    auto unit = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
    rate_ = Vec2(unit(rate.x), unit(rate.y));
}

std::vector<ProgressTimer::Piece> ProgressTimer::barPieces() const {
    const float alpha = percentage_ / 100.0f;
    float lo[2], hi[2];
    const float mid[2] = {midpoint_.x, midpoint_.y};
    const float rate[2] = {rate_.x, rate_.y};
    for (int axis = 0; axis < 2; ++axis) {
        const float extent = (1.0f - rate[axis]) + rate[axis] * alpha;
        lo[axis] = mid[axis] - extent / 2;
        hi[axis] = mid[axis] + extent / 2;
        // Pushed back inside the picture, so a bar at an edge grows away from it.
        if (lo[axis] < 0) {
            hi[axis] -= lo[axis];
            lo[axis] = 0;
        }
        if (hi[axis] > 1) {
            lo[axis] -= hi[axis] - 1;
            hi[axis] = 1;
        }
        lo[axis] = std::max(lo[axis], 0.0f);
    }
    if (hi[0] <= lo[0] || hi[1] <= lo[1]) return {};
    return {Piece{Vec2(lo[0], lo[1]), Vec2(hi[0], lo[1]), Vec2(lo[0], hi[1]), Vec2(hi[0], hi[1])}};
}

std::vector<ProgressTimer::Piece> ProgressTimer::radialPieces() const {
    if (percentage_ <= 0.0f) return {};
    if (percentage_ >= 100.0f) return {Piece{Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)}};

    // Clockwise from straight up, in degrees; exact at the quarters. The angle is the one seen
    // on screen, so on a wide picture 12.5 % does not reach the corner.
    const Size size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return {};
    const float degrees = percentage_ * 360.0f / 100.0f;
    const float radians = degrees * kPi / 180.0f;
    const Vec2 m = midpoint_;
    // In 0..1 units: x change per unit of y along the sweep's edge.
    const float slope = std::tan(radians) * size.height / size.width;
    auto edgeX = [&](float y) { return m.x + (y - m.y) * slope; };

    // Cut into strips at the midpoint's height and finely where the sweep's edge slants.
    std::vector<float> cuts = {0.0f, m.y, 1.0f};
    const bool quarter = std::fmod(degrees, 90.0f) == 0.0f;
    if (!quarter) {
        const Vec2 d(std::sin(radians) / size.width, std::cos(radians) / size.height);
        float t = 1e9f;
        if (d.x > 0) t = std::min(t, (1 - m.x) / d.x);
        if (d.x < 0) t = std::min(t, -m.x / d.x);
        if (d.y > 0) t = std::min(t, (1 - m.y) / d.y);
        if (d.y < 0) t = std::min(t, -m.y / d.y);
        const float hitY = std::clamp(m.y + t * d.y, 0.0f, 1.0f);
        for (int i = 1; i <= kSweepStrips; ++i) {
            cuts.push_back(m.y + (hitY - m.y) * static_cast<float>(i) / kSweepStrips);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end(),
                           [](float a, float b) { return std::fabs(a - b) < 1e-6f; }),
               cuts.end());

    // An edge of a strip's piece: a fixed x or the sweep's edge, kept within [lo, hi].
    struct Edge {
        bool sweep;
        float x, lo, hi;
    };
    auto at = [&](const Edge& e, float y) {
        return e.sweep ? std::clamp(edgeX(y), e.lo, e.hi) : e.x;
    };
    auto fixed = [](float x) { return Edge{false, x, 0, 0}; };
    auto sweep = [](float lo, float hi) { return Edge{true, 0, lo, hi}; };

    std::vector<Piece> pieces;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const float y0 = cuts[i], y1 = cuts[i + 1];
        if (y1 - y0 < 1e-6f) continue;
        const bool above = (y0 + y1) / 2 > m.y;
        std::vector<std::pair<Edge, Edge>> spans;
        // Above the midpoint the sweep crosses the right side first (0..90 degrees) and the
        // left side last (270..360); below it, right then left (90..270).
        if (above) {
            spans.push_back({fixed(m.x), degrees >= 90 ? fixed(1) : sweep(m.x, 1)});
            if (degrees > 270) spans.push_back({fixed(0), sweep(0, m.x)});
        } else {
            if (degrees > 90)
                spans.push_back({degrees >= 180 ? fixed(m.x) : sweep(m.x, 1), fixed(1)});
            if (degrees > 180)
                spans.push_back({degrees >= 270 ? fixed(0) : sweep(0, m.x), fixed(m.x)});
        }
        for (auto& [left, right] : spans) {
            const float l0 = at(left, y0), r0 = at(right, y0);
            const float l1 = at(left, y1), r1 = at(right, y1);
            if (r0 - l0 <= 1e-6f && r1 - l1 <= 1e-6f) continue;
            pieces.push_back(Piece{Vec2(l0, y0), Vec2(r0, y0), Vec2(l1, y1), Vec2(r1, y1)});
        }
    }
    return pieces;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& toWorld) {
    SpriteFrame* frame = sprite_ ? sprite_->getSpriteFrame() : nullptr;
    if (!frame || !frame->getTexture()) return;
    const Color3B sc = sprite_->getDisplayedColor(), tc = getDisplayedColor();
    const Color4B color(Color3B(mul(sc.r, tc.r), mul(sc.g, tc.g), mul(sc.b, tc.b)),
                        mul(sprite_->getDisplayedOpacity(), getDisplayedOpacity()));
    if (color.a == 0) return;

    const auto pieces = type_ == ProgressTimerType::Bar ? barPieces() : radialPieces();
    if (pieces.empty()) return;
    const Size size = getContentSize();
    const Rect uv = frame->getUVRect();
    const bool flipX = sprite_->isFlippedX(), flipY = sprite_->isFlippedY();
    // makeQuad premultiplies the colour; the corners are then moved to the piece's.
    const Quad blank = makeQuad(toWorld, Rect(), Rect(), color);
    auto vertex = [&](Vertex v, Vec2 n) {
        const Vec2 p = toWorld.apply(Vec2(n.x * size.width, n.y * size.height));
        const float fx = flipX ? 1 - n.x : n.x, fy = flipY ? 1 - n.y : n.y;
        v.x = p.x;
        v.y = p.y;
        v.u = uv.getMinX() + fx * uv.size.width;
        v.v = uv.getMinY() + (1 - fy) * uv.size.height;
        return v;
    };
    std::vector<Quad> quads;
    quads.reserve(pieces.size());
    for (const Piece& piece : pieces) {
        Quad q = blank;
        q.tl = vertex(q.tl, piece.tl);
        q.bl = vertex(q.bl, piece.bl);
        q.tr = vertex(q.tr, piece.tr);
        q.br = vertex(q.br, piece.br);
        quads.push_back(q);
    }
    renderer.drawQuads(frame->getTexture(), quads.data(), quads.size(), sprite_->getBlendMode(),
                       getShaderProgram());
}

}  // namespace engine
