#pragma once
// What the widget tests share: pictures made in memory or written as PNG files, and a renderer
// that keeps what a frame submitted, so tests can look at the quads and clips themselves.

#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/sprite/Sprite.h"

namespace uitest {

inline engine::Image solidImage(int w, int h, engine::Color4B c) {
    engine::Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    return image;
}

inline engine::RefPtr<engine::Texture> solidTexture(int w, int h,
                                                    engine::Color4B c = {200, 80, 40, 255}) {
    return engine::Texture::create(solidImage(w, h, c));
}

inline engine::RefPtr<engine::Sprite> solidSprite(int w, int h,
                                                  engine::Color4B c = {200, 80, 40, 255}) {
    return engine::Sprite::createWithTexture(solidTexture(w, h, c));
}

class RecordingRenderer : public engine::Renderer {
public:
    struct Draw {
        const engine::Texture* texture;
        engine::Quad quad;
    };

    void beginFrame(engine::Color4F, engine::Size, engine::Size) override {
        resetCounts();
        draws.clear();
        events.clear();
        clips.clear();
    }
    void drawQuads(const engine::Texture* texture, const engine::Quad* quads, size_t count,
                   engine::BlendMode blend, const engine::ShaderProgram* program) override {
        countSubmission(texture, count, blend, program);
        for (size_t i = 0; i < count; ++i) draws.push_back({texture, quads[i]});
        events.push_back("draw");
    }
    void pushClip(const engine::Rect& rect) override {
        clips.push_back(rect);
        events.push_back("push");
    }
    void popClip() override { events.push_back("pop"); }
    void endFrame() override {}

    std::vector<Draw> draws;
    std::vector<engine::Rect> clips;
    std::vector<std::string> events;
};

// The area a quad covers as the GL renderer draws it: triangles (tl, bl, tr) and (tr, bl, br).
inline float quadArea(const engine::Quad& q) {
    auto tri = [](const engine::Vertex& a, const engine::Vertex& b, const engine::Vertex& c) {
        float cross = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        return cross < 0 ? -cross / 2 : cross / 2;
    };
    return tri(q.tl, q.bl, q.tr) + tri(q.tr, q.bl, q.br);
}

}  // namespace uitest
