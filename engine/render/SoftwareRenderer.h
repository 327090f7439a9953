#pragma once
// SoftwareRenderer: the headless renderer. It counts what each frame submits and, for a frame
// whose pixels were asked for (a screen capture), paints it into memory.
//
// Every quad the scene graph makes is a rectangle mapped by an affine transform, so each is
// painted as a parallelogram: a pixel belongs to it when its centre falls inside (half-open
// edges, so neighbouring slices never paint a seam twice), with bilinear texture sampling,
// premultiplied blending and the clip rectangles. Shader programs are approximated by their
// software look (grey, bloom).

#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

class SoftwareRenderer : public Renderer {
public:
    void beginFrame(Color4F clearColor, Size visible, Size framePixels) override;
    void drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendMode blend,
                   const ShaderProgram* program) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    void endFrame() override;

    void requestPixels() override { requested_ = true; }
    std::optional<Image> readFramePixels() override;

private:
    struct PixelRect {
        int x0, y0, x1, y1;  // half-open
    };
    void paint(const Texture* texture, const Quad& q, BlendMode blend, int look);
    Vec2 toPixels(float x, float y) const;

    bool requested_ = false;
    bool painting_ = false;
    std::optional<Image> last_;
    Image frame_;  // premultiplied while painting
    float scale_ = 1.0f;
    std::vector<PixelRect> clips_;
};

}  // namespace engine
