#pragma once
// SoftwareRenderer: paints frames into memory with QuadPainter, for two uses.
//
// Headless (Paints::Captures): it counts what each frame submits and paints only a frame whose
// pixels were asked for (a screen capture), so headless frames stay cheap and a run without
// captures decodes no picture at all.
//
// A window (Paints::EveryFrame): it paints every frame into a picture it keeps from one frame
// to the next, so a frame that changes in places repaints only those (keepsPicture); the
// desktop shows the picture through the window's surface. Such a frame's quads are collected
// and painted at its end on several threads (PaintBands), so between beginFrame and endFrame
// the textures drawn must neither change nor go: the frame recorder, which replays a frame in
// one go, makes sure of that. In a window at half scale it draws
// file pictures from their half-size copies exactly as the GL renderer does (HalfScale), so
// the two look the same and the full pictures are not kept. Copies need to hear when their
// texture goes (Texture::onBackendRelease, one listener at a time): a window renderer made
// while a GL renderer listens draws from the full pictures instead.
//
// Shader programs are approximated by their software look (grey, bloom).

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/render/PaintBands.h"
#include "engine/render/QuadPainter.h"
#include "engine/render/Renderer.h"

namespace engine {

class SoftwareRenderer : public Renderer {
public:
    enum class Paints { Captures, EveryFrame };
    explicit SoftwareRenderer(Paints paints = Paints::Captures);
    ~SoftwareRenderer() override;
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    void beginFrame(Color4F clearColor, Size visible, Size framePixels) override;
    void drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendMode blend,
                   const ShaderProgram* program) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    void endFrame() override;

    bool keepsPicture() const override { return paints_ == Paints::EveryFrame; }
    void beginPartialFrame(Color4F clearColor, Size visible, Size framePixels) override;
    void redrawOnly(const PixelBox& part) override;

    void requestPixels() override { requested_ = true; }
    // Straight alpha, top row first.
    std::optional<Image> readFramePixels() override;

    // The picture a window shows (Paints::EveryFrame): premultiplied, top row first; empty
    // before the first frame.
    const Image& getPicture() const { return frame_; }
    // Half-size copies made so far, and those held now (a texture's goes with it).
    uint64_t getHalfCopiesMade() const { return halfCopiesMade_; }
    size_t getHalfCopiesHeld() const { return halfCopies_.size(); }

private:
    struct HalfCopy {
        uint32_t version = 0;
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
    };
    void startFrame(Color4F clearColor, Size visible, Size framePixels, bool keep);
    // The pixels a quad of `texture` samples and how its texture coordinates reach them.
    struct Sampled {
        QuadPainter::Source source;
        float scaleU = 1, offsetU = 0, scaleV = 1, offsetV = 0;  // of the 0..1 coordinates
    };
    bool sampledFrom(const Texture& texture, const Quad& q, Sampled& out);
    const HalfCopy* halfCopyOf(const Texture& texture);
    void paint(const Texture* texture, const Quad& q, BlendMode blend, QuadPainter::Look look);
    // A window's frame: what paint() and redrawOnly() would do, kept for endFrame.
    struct Op {
        PixelBox clip;  // rows from the top
        bool fill = false;
        QuadPainter::Source source;
        QuadPainter::Shape shape;
        BlendMode blend = BlendMode::Normal;
        QuadPainter::Look look = QuadPainter::Look::Plain;
    };
    void flushOps();
    void fillPart(const PixelBox& box);
    Vec2 toPixels(float x, float y) const;
    void releaseTexture(uint32_t handle);
    QuadPainter::Target target() { return {frame_.rgba.data(), frame_.width, frame_.height}; }

    const Paints paints_;
    bool tracksTextures_ = false;  // holds Texture::onBackendRelease, so may keep copies
    bool requested_ = false;
    bool capture_ = false;  // this frame's pixels go to readFramePixels()
    bool painting_ = false;
    bool halfScale_ = false;
    std::optional<Image> last_;
    Image frame_;  // premultiplied
    uint8_t clear_[4] = {0, 0, 0, 0};
    float scale_ = 1.0f;
    std::vector<PixelBox> clips_;  // rows from the top

    std::vector<Op> ops_;
    std::unique_ptr<PaintBands> bands_;

    std::mutex releaseMutex_;
    std::unordered_map<uint32_t, HalfCopy> halfCopies_;  // by the texture's backend handle
    std::unordered_map<uint32_t, const Texture*> owners_;
    std::vector<uint32_t> released_;  // handles of textures gone, copies dropped next frame
    uint32_t nextHandle_ = 1;
    uint64_t halfCopiesMade_ = 0;
    bool pixelsDropped_ = false;
};

}  // namespace engine
