#pragma once
// Renderer: what the scene graph draws through, once a frame.
//
// Nodes submit textured quads in world (design) coordinates with premultiplied vertex colours;
// the backend decides how they reach the screen. The desktop renderer batches them into OpenGL
// draw calls; the software renderer paints them into memory, but only for a frame whose pixels
// someone asked for (a screen capture), so headless frames stay cheap.

#include <cstdint>
#include <optional>

#include "engine/math/AffineTransform.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/Image.h"
#include "engine/render/PixelBox.h"

namespace engine {

class ShaderProgram;
class Texture;

// Normal: premultiplied "over". Additive: adds light (sparks, glows).
enum class BlendMode { Normal, Additive };

struct Vertex {
    float x = 0, y = 0;  // design units
    Color4B color;       // premultiplied
    float u = 0, v = 0;  // 0..1, v = 0 is the texture's top row
};

// Corners in the order top-left, bottom-left, top-right, bottom-right.
struct Quad {
    Vertex tl, bl, tr, br;
};

// A quad covering `local` (node space) mapped by `toWorld`, sampling `uv` of a texture (x, y
// from the top-left, in 0..1), tinted by `color` (straight alpha; premultiplied here).
Quad makeQuad(const AffineTransform& toWorld, const Rect& local, const Rect& uv, Color4B color,
              bool flipX = false, bool flipY = false);

class Renderer {
public:
    virtual ~Renderer() = default;

    // `visible` is the design area shown; `framePixels` the size of the picture it becomes.
    virtual void beginFrame(Color4F clearColor, Size visible, Size framePixels) = 0;
    // `texture` null draws flat colour.
    virtual void drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendMode blend,
                           const ShaderProgram* program) = 0;
    // Clips what follows to a world rectangle, intersected with the clip already in force.
    virtual void pushClip(const Rect& worldRect) = 0;
    virtual void popClip() = 0;
    virtual void endFrame() = 0;

    // Partial frames, for a renderer that keeps its picture from one frame to the next
    // (keepsPicture()): beginPartialFrame() starts a frame that changes only in parts, each
    // part begins with redrawOnly() and is followed by the whole frame's draws again (the
    // renderer keeps what lands inside the part), and endFrame() ends them all. Outside the
    // parts the picture stays as the last frame left it. A renderer that does not keep its
    // picture draws such a frame whole.
    virtual bool keepsPicture() const { return false; }
    virtual void beginPartialFrame(Color4F clearColor, Size visible, Size framePixels) {
        beginFrame(clearColor, visible, framePixels);
    }
    // Clears `part` (frame pixels, y up) to the frame's clear colour; what is drawn from here
    // to the next call or endFrame() lands only inside it.
    virtual void redrawOnly(const PixelBox& /*part*/) {}

    // Asks that the coming frame's pixels be kept for readFramePixels().
    virtual void requestPixels() {}
    // The last frame's pixels (frame size, top row first), when they were kept.
    virtual std::optional<Image> readFramePixels() { return std::nullopt; }

    void drawSolidRect(const AffineTransform& toWorld, Size size, Color4B color);

    // What the last frame submitted: quads and the draw calls they would take.
    uint64_t getFrameQuadCount() const { return frameQuads_; }
    uint64_t getFrameBatchCount() const { return frameBatches_; }
    // Old name kept for the engine tests.
    uint64_t getFrameCommandCount() const { return frameQuads_; }

protected:
    void countSubmission(const Texture* texture, size_t count, BlendMode blend,
                         const ShaderProgram* program);
    void resetCounts();

private:
    uint64_t frameQuads_ = 0;
    uint64_t frameBatches_ = 0;
    const Texture* lastTexture_ = nullptr;
    const ShaderProgram* lastProgram_ = nullptr;
    BlendMode lastBlend_ = BlendMode::Normal;
    bool haveLast_ = false;
};

// Draws nothing, counts what it is given.
class NullRenderer : public Renderer {
public:
    void beginFrame(Color4F, Size, Size) override { resetCounts(); }
    void drawQuads(const Texture* t, const Quad*, size_t n, BlendMode b,
                   const ShaderProgram* p) override {
        countSubmission(t, n, b, p);
    }
    void pushClip(const Rect&) override {}
    void popClip() override {}
    void endFrame() override {}
};

}  // namespace engine
