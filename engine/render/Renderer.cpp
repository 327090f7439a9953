/*
 * Builds world-space quads with premultiplied colours and tallies quads and batches between
 * resets. A solid rectangle passes through makeQuad() to the virtual drawQuads(), so it is tallied
 * only if that override calls countSubmission().
 */
#include "engine/render/Renderer.h"

namespace engine {

namespace {
Color4B premultiply(Color4B c) {
    auto mul = [&](uint8_t v) {
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100.
        return static_cast<uint8_t>((static_cast<unsigned>(v) * c.a + 127) / 255);
    };
    return {mul(c.r), mul(c.g), mul(c.b), c.a};
}
}  // namespace

Quad makeQuad(const AffineTransform& toWorld, const Rect& local, const Rect& uv, Color4B color,
              bool flipX, bool flipY) {
    Color4B pc = premultiply(color);
    float u0 = uv.getMinX(), u1 = uv.getMaxX(), v0 = uv.getMinY(), v1 = uv.getMaxY();
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    auto vert = [&](float x, float y, float u, float v) {
        Vec2 p = toWorld.apply(Vec2(x, y));
        return Vertex{p.x, p.y, pc, u, v};
    };
    Quad q;
    // The top edge has the larger y but the smaller v, so unflipped top corners take v0.
    q.tl = vert(local.getMinX(), local.getMaxY(), u0, v0);
    q.bl = vert(local.getMinX(), local.getMinY(), u0, v1);
    q.tr = vert(local.getMaxX(), local.getMaxY(), u1, v0);
    q.br = vert(local.getMaxX(), local.getMinY(), u1, v1);
    return q;
}

void Renderer::drawSolidRect(const AffineTransform& toWorld, Size size, Color4B color) {
    Quad q = makeQuad(toWorld, Rect(0, 0, size.width, size.height), Rect(0, 0, 1, 1), color);
    drawQuads(nullptr, &q, 1, BlendMode::Normal, nullptr);
}

void Renderer::countSubmission(const Texture* texture, size_t count, BlendMode blend,
                               const ShaderProgram* program) {
    frameQuads_ += count;
    // Without haveLast_, a first submission matching the remembered state would open no batch.
    // Textures A, A, B, A with equal blend and program make three.
    if (!haveLast_ || texture != lastTexture_ || blend != lastBlend_ || program != lastProgram_) {
        ++frameBatches_;
        lastTexture_ = texture;
        lastBlend_ = blend;
        lastProgram_ = program;
        haveLast_ = true;
    }
}

void Renderer::resetCounts() {
    frameQuads_ = 0;
    frameBatches_ = 0;
    haveLast_ = false;
}

}  // namespace engine
