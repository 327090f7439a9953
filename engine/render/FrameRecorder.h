#pragma once
// FrameRecorder: sits between the director and the window's renderer and leaves out a frame
// that would paint exactly the picture already on screen.
//
// The scene is still visited every frame, but into a list of commands (the quads, the
// textures with the version of their pixels, blends, programs with their uniforms, clips and
// the frame's clear colour and sizes). Only when that list differs from the last one drawn is
// it replayed into the real renderer; otherwise nothing is drawn and wasLastFrameDrawn() says
// so, and the desktop loop keeps the old picture instead of swapping. Comparing what is drawn
// rather than trusting every node to report its changes means no setter, action, particle or
// shader animation can leave a stale picture. A frame whose pixels are asked for (a capture)
// is always drawn, and invalidate() makes the next one draw (the window lost its picture).
// Having the whole frame before drawing any of it, the recorder also leaves out the quads that
// would not show (QuadCull: under an opaque cover, fully transparent, or outside the frame).
//
// A target that keeps its picture between frames (the desktop's) is given only the parts that
// change: the pixels any quad that differs from the last frame's may touch, old place and new
// (DamageRegion). Quads are matched in drawing order: the runs equal at the start and at the
// end of both frames are the same, and between them, when both frames have as many quads,
// each is matched with the one at its place (otherwise all of them differ). A pixel outside
// every part is then painted by the same quads in the same order as before, so it keeps its
// colour; inside a part the target redraws everything that reaches it. Frames that would
// paint as many pixels in parts as whole (a part's passes counted), and frames whose size or
// clear colour changed, are drawn whole.

#include <cstdint>
#include <vector>

#include "engine/render/DamageRegion.h"
#include "engine/render/QuadCull.h"
#include "engine/render/Renderer.h"

namespace engine {

class FrameRecorder : public Renderer {
public:
    // `target` must outlive the recorder.
    explicit FrameRecorder(Renderer& target) : target_(target) {}

    void beginFrame(Color4F clearColor, Size visible, Size framePixels) override;
    void drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendMode blend,
                   const ShaderProgram* program) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    void endFrame() override;

    void requestPixels() override;
    std::optional<Image> readFramePixels() override { return target_.readFramePixels(); }

    // Whether the last frame reached the target (false: it showed what is already there).
    bool wasLastFrameDrawn() const { return lastDrawn_; }
    void invalidate() { invalid_ = true; }
    // Every frame drawn whole, for telling a drawing fault from a fault of the parts.
    void setDrawWhole(bool whole) { drawWhole_ = whole; }
    uint64_t getFramesDrawn() const { return framesDrawn_; }
    uint64_t getFramesSkipped() const { return framesSkipped_; }
    // Quads of the last drawn frame left out because they would not have shown.
    uint64_t getLastFrameCulled() const { return lastCulled_; }
    // The parts the last drawn frame redrew (frame pixels, y up): the whole frame when it was
    // drawn whole.
    const std::vector<PixelBox>& getLastFrameParts() const { return lastParts_; }

private:
    enum class Op : uint8_t { Draw, PushClip, PopClip };
    struct Command {
        Op op = Op::Draw;
        BlendMode blend = BlendMode::Normal;
        const Texture* texture = nullptr;
        uint64_t pixels = 0;  // the texture's content serial
        const ShaderProgram* program = nullptr;
        uint32_t uniforms = 0;
        size_t first = 0, count = 0;  // into quads
        Rect clip;
        bool operator==(const Command& o) const;
    };
    struct Frame {
        Color4F clear;
        Size visible, pixels;
        std::vector<Command> commands;
        std::vector<Quad> quads;
        bool sameAs(const Frame& o) const;
    };
    // `parts` null: the whole frame; otherwise `reach` holds each quad's reachOf().
    void replay(const Frame& frame, const std::vector<QuadCull::Draw>& draws,
                const DamageRegion* parts, const std::vector<PixelBox>& reach);
    // The frame's draws, each with the clip in force.
    static std::vector<QuadCull::Draw> drawsOf(const Frame& frame);
    // What of the picture `next` changes from `shown` (same sizes and clear colour).
    static DamageRegion findChanges(const Frame& shown, const Frame& next);
    // Per quad of the frame, the pixels drawing it may change.
    static std::vector<PixelBox> reachOf(const Frame& frame,
                                         const std::vector<QuadCull::Draw>& draws);
    // Whether drawing only `parts` paints fewer pixels than drawing the frame whole.
    static bool cheaperInParts(const DamageRegion& parts, const std::vector<PixelBox>& reach);

    Renderer& target_;
    Frame current_, shown_;
    bool haveShown_ = false;
    bool invalid_ = false;
    bool drawWhole_ = false;
    bool pixelsRequested_ = false;
    bool lastDrawn_ = false;
    uint64_t framesDrawn_ = 0, framesSkipped_ = 0;
    uint64_t lastCulled_ = 0;
    std::vector<PixelBox> lastParts_;
};

}  // namespace engine
