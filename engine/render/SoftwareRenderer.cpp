#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
constexpr int kLookPlain = 0, kLookGray = 1, kLookBloom = 2;

inline uint8_t clamp255(float v) {
    return static_cast<uint8_t>(v <= 0 ? 0 : (v >= 255 ? 255 : v + 0.5f));
}

// Premultiplied RGBA of the texture at (u, v), bilinear or nearest; px are its pixels.
void sample(const Texture& t, const uint8_t* px, float u, float v, float out[4]) {
    const int w = t.getPixelsWide(), h = t.getPixelsHigh();
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return px + (static_cast<size_t>(y) * w + x) * 4;
    };
    if (!t.isLinearFilter()) {
        const uint8_t* p =
            at(static_cast<int>(std::floor(u * w)), static_cast<int>(std::floor(v * h)));
        for (int i = 0; i < 4; ++i) out[i] = p[i];
        return;
    }
    float fx = u * w - 0.5f, fy = v * h - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float ax = fx - x0, ay = fy - y0;
    const uint8_t *p00 = at(x0, y0), *p10 = at(x0 + 1, y0), *p01 = at(x0, y0 + 1),
                  *p11 = at(x0 + 1, y0 + 1);
    for (int i = 0; i < 4; ++i) {
        float top = p00[i] + (p10[i] - p00[i]) * ax;
        float bottom = p01[i] + (p11[i] - p01[i]) * ax;
        out[i] = top + (bottom - top) * ay;
    }
}
}  // namespace

void SoftwareRenderer::beginFrame(Color4F clear, Size visible, Size framePixels) {
    resetCounts();
    painting_ = requested_;
    requested_ = false;
    clips_.clear();
    if (!painting_) return;
    const int w = std::max(1, static_cast<int>(std::lround(framePixels.width)));
    const int h = std::max(1, static_cast<int>(std::lround(framePixels.height)));
    scale_ = visible.height > 0 ? static_cast<float>(h) / visible.height : 1.0f;
    frame_ = Image(w, h);
    const uint8_t c[4] = {clamp255(clear.r * clear.a * 255), clamp255(clear.g * clear.a * 255),
                          clamp255(clear.b * clear.a * 255), clamp255(clear.a * 255)};
    for (size_t i = 0; i < frame_.rgba.size(); i += 4) std::copy(c, c + 4, &frame_.rgba[i]);
    clips_.push_back({0, 0, w, h});
}

Vec2 SoftwareRenderer::toPixels(float x, float y) const {
    return Vec2(x * scale_, static_cast<float>(frame_.height) - y * scale_);
}

void SoftwareRenderer::pushClip(const Rect& r) {
    if (!painting_) return;
    Vec2 a = toPixels(r.getMinX(), r.getMaxY()), b = toPixels(r.getMaxX(), r.getMinY());
    PixelRect p{static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
                static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y))};
    const PixelRect& top = clips_.back();
    p.x0 = std::max(p.x0, top.x0);
    p.y0 = std::max(p.y0, top.y0);
    p.x1 = std::min(p.x1, top.x1);
    p.y1 = std::min(p.y1, top.y1);
    clips_.push_back(p);
}

void SoftwareRenderer::popClip() {
    if (painting_ && clips_.size() > 1) clips_.pop_back();
}

void SoftwareRenderer::drawQuads(const Texture* texture, const Quad* quads, size_t count,
                                 BlendMode blend, const ShaderProgram* program) {
    countSubmission(texture, count, blend, program);
    if (!painting_) return;
    int look = kLookPlain;
    if (program) {
        if (program->getSoftwareLook() == ShaderProgram::SoftwareLook::Grayscale) look = kLookGray;
        if (program->getSoftwareLook() == ShaderProgram::SoftwareLook::Bloom) look = kLookBloom;
    }
    for (size_t i = 0; i < count; ++i) paint(texture, quads[i], blend, look);
}

void SoftwareRenderer::paint(const Texture* texture, const Quad& q, BlendMode blend, int look) {
    // Asked for only when a frame is painted, so a headless run without captures decodes no
    // picture at all; a picture without pixels (a damaged file) paints nothing.
    const uint8_t* texels = nullptr;
    if (texture) {
        const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
        if (w <= 0 || h <= 0) return;
        const auto& pixels = texture->getPixels();
        if (pixels.size() < static_cast<size_t>(w) * h * 4) return;
        texels = pixels.data();
    }
    // The quad as origin + s * edgeS + t * edgeT in pixels, s along bl->br, t along bl->tl.
    const Vec2 o = toPixels(q.bl.x, q.bl.y);
    const Vec2 es = toPixels(q.br.x, q.br.y) - o;
    const Vec2 et = toPixels(q.tl.x, q.tl.y) - o;
    const float det = es.x * et.y - es.y * et.x;
    if (std::fabs(det) < 1e-6f) return;

    const Vec2 corners[4] = {o, o + es, o + et, o + es + et};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const PixelRect& clip = clips_.back();
    const int x0 = std::max(clip.x0, static_cast<int>(std::floor(minX)));
    const int x1 = std::min(clip.x1, static_cast<int>(std::ceil(maxX)));
    const int y0 = std::max(clip.y0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(clip.y1, static_cast<int>(std::ceil(maxY)));
    if (x0 >= x1 || y0 >= y1) return;

    const float color[4] = {q.bl.color.r / 255.0f, q.bl.color.g / 255.0f, q.bl.color.b / 255.0f,
                            q.bl.color.a / 255.0f};
    const float du_s = q.br.u - q.bl.u, dv_s = q.br.v - q.bl.v;
    const float du_t = q.tl.u - q.bl.u, dv_t = q.tl.v - q.bl.v;

    for (int y = y0; y < y1; ++y) {
        uint8_t* row = frame_.pixel(0, y);
        for (int x = x0; x < x1; ++x) {
            const float px = x + 0.5f - o.x, py = y + 0.5f - o.y;
            const float s = (px * et.y - py * et.x) / det;
            const float t = (es.x * py - es.y * px) / det;
            if (s < 0 || s >= 1 || t < 0 || t >= 1) continue;
            float src[4];
            if (texture) {
                sample(*texture, texels, q.bl.u + du_s * s + du_t * t, q.bl.v + dv_s * s + dv_t * t,
                       src);
                for (int i = 0; i < 4; ++i) src[i] *= color[i];
            } else {
                for (int i = 0; i < 4; ++i) src[i] = color[i] * 255.0f;
            }
            if (look == kLookGray) {
                float g = 0.299f * src[0] + 0.587f * src[1] + 0.114f * src[2];
                src[0] = src[1] = src[2] = g;
            } else if (look == kLookBloom) {
                for (int i = 0; i < 3; ++i)
                    src[i] = std::min(src[3], src[i] * 1.35f + 12.0f * src[3] / 255.0f);
            }
            uint8_t* d = row + static_cast<size_t>(x) * 4;
            if (blend == BlendMode::Additive) {
                for (int i = 0; i < 4; ++i) d[i] = clamp255(d[i] + src[i]);
            } else {
                const float keep = 1.0f - src[3] / 255.0f;
                for (int i = 0; i < 4; ++i) d[i] = clamp255(src[i] + d[i] * keep);
            }
        }
    }
}

void SoftwareRenderer::endFrame() {
    if (!painting_) return;
    painting_ = false;
    // Back to straight alpha for the PNG.
    for (size_t i = 0; i < frame_.rgba.size(); i += 4) {
        unsigned a = frame_.rgba[i + 3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            frame_.rgba[i + c] =
                static_cast<uint8_t>(std::min(255u, (frame_.rgba[i + c] * 255u + a / 2) / a));
        }
    }
    last_ = std::move(frame_);
    frame_ = Image();
}

std::optional<Image> SoftwareRenderer::readFramePixels() {
    auto out = std::move(last_);
    last_.reset();
    return out;
}

}  // namespace engine
