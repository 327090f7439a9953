#pragma once
// GLRenderer: the desktop renderer, drawing the scene with OpenGL ES 2.
//
// Quads are batched: consecutive quads with the same texture, blend mode and program go to the
// GPU in one draw call, and a change of any of them, of the clip, or the end of the frame sends
// the batch. Textures are uploaded from their pixels on first use and again whenever their
// version moves on; a texture made from a file then drops its pixels (the GPU has them, and the
// file gives them again should the texture upload once more), one made in memory keeps them
// for a later renderer.
//
// Textures are sampled at the size they are shown where that keeps the picture: a quad that
// shows a smooth texture at exactly half a pixel per texel, upright and with every pixel over
// one 2 x 2 block of texels (a full-size backdrop or page in a half-size window), draws from a
// halved copy (each texel the mean of its block, which is what bilinear sampling of the full
// picture gives there), sampled texel for pixel, so the rasteriser reads a quarter of the
// texels and the driver keeps a quarter of the memory. Anything else (moving, turning, scaled
// sprites) needs the full picture, since a halved copy there would soften it; once a texture's
// full picture is uploaded, all its quads draw from it and its copies go. The exception is a
// frame at half scale or less (the 540 x 960 window of the 1080 x 1920 design): there every
// quad of a file picture draws from its one halved copy (blocks from the picture's corner,
// decoded straight to half size), and the full picture is neither decoded nor kept on the
// GPU. Quads on the half-size grid sample it texel for pixel, quads placed mid-pixel on it
// show shifted by half a pixel (sharp rather than blurred), all others sample it bilinear.
// Pictures made in memory (labels) keep their full size. When the window grows past half
// scale, the full picture uploads again on its next use. Quads that paint opaque (opaque
// texture, full opacity, normal blend, default program) are drawn with blending off.
//
// Frames are drawn into a canvas of the window's size (a framebuffer object) and copied to the
// window at the end of each, so the picture stays between frames and a frame that changes in
// parts redraws only those (keepsPicture(), redrawOnly()): each part is cleared and drawn with
// the scissor held to it. The copy is a framebuffer blit on OpenGL ES 3, a quad sampled texel
// for pixel on ES 2. Where the driver cannot draw into a texture, frames go to the window
// straight and are always drawn whole.
//
// A node's shader program is compiled and linked the first time it draws, and a program that
// does not build is drawn with the default one (its log is kept in its backend slot). Textures
// and programs that go away are deleted at the start of the next frame, on the thread that
// draws.
//
// With TARNWICK_REPORT_FIRST_FRAME=1 in the environment, the first finished frame prints the
// wall-clock time on stderr ("tarnwick: first frame drawn at SECONDS"), for start-up timing.
//
// One GL renderer exists at a time (it owns the release hooks of Texture and ShaderProgram), and
// its GL context must be current whenever it is called, its destructor included.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GLFunctions.h"
#include "engine/render/Renderer.h"

namespace engine {

class GLRenderer : public Renderer {
public:
    // Quads of one draw call at most: 16-bit indices reach 65536 vertices.
    static constexpr size_t kMaxQuadsPerDraw = 65536 / 4;
    // The content tool packs atlas frames this many texels apart, so the halved copy (2 x 2
    // blocks) never mixes two frames; a quarter-size one could, so there is none.
    static constexpr int kAtlasPadding = 2;
    static_assert(kAtlasPadding >= 2, "a 2 x 2 block must not reach from one frame to the next");

    // Null, and the reason in `error`, when the GL entry points or the default program are
    // missing. Needs the context current.
    static std::unique_ptr<GLRenderer> create(std::string& error);
    ~GLRenderer() override;

    void beginFrame(Color4F clearColor, Size visible, Size framePixels) override;
    bool keepsPicture() const override { return pictureKept_; }
    // The window's back buffer is promised to keep its content across swaps (the platform
    // was asked and agreed): frames then draw into it straight, with no canvas to copy.
    void setWindowKeepsPicture(bool keeps) {
        windowKeepsPicture_ = keeps;
        pictureKept_ = false;
    }
    void beginPartialFrame(Color4F clearColor, Size visible, Size framePixels) override;
    void redrawOnly(const PixelBox& part) override;
    void drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendMode blend,
                   const ShaderProgram* program) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    void endFrame() override;

    void requestPixels() override { pixelsRequested_ = true; }
    // Opaque, as on screen.
    std::optional<Image> readFramePixels() override { return pixels_; }

    // glDrawElements calls of the last finished frame.
    uint64_t getLastFrameDrawCalls() const { return lastFrameDrawCalls_; }
    // Halved copies uploaded so far.
    uint64_t getHalfCopyUploads() const { return halfCopyUploads_; }
    // GL_VERSION and GL_RENDERER, for the log.
    const std::string& getDescription() const { return description_; }
    const GLFunctions& gl() const { return gl_; }

private:
    struct ProgramInfo {
        int mvpLocation = -1;
        uint32_t uniformsSent = 0;
        uint64_t projectionSent = 0;
        std::unordered_map<std::string, int> locations;
    };

    // Normal and Additive as asked; Off for quads that paint opaque.
    enum class Blend : uint8_t { Normal, Additive, Off };
    static Blend toBlend(BlendMode b) {
        return b == BlendMode::Additive ? Blend::Additive : Blend::Normal;
    }

    // How texture coordinates of the picture become those of the texture drawn.
    struct UvMapping {
        bool identity = true;
        float scaleU = 1, offsetU = 0, scaleV = 1, offsetV = 0;
    };

    GLRenderer() = default;
    // What beginFrame and beginPartialFrame share; `keep` leaves the canvas as it is.
    void startFrame(Color4F clearColor, Size visible, Size framePixels, bool keep);
    // The canvas at the frame's size, made or resized if need be; false when frames go to the
    // window straight.
    bool prepareCanvas();
    // The finished canvas onto the window.
    void presentCanvas();
    // Queues quads that share one texture, program and blend state.
    void drawRun(GLuint tex, GLuint prog, const ShaderProgram* owner, Blend blend,
                 const Quad* quads, size_t count, const UvMapping& uv);
    bool init(std::string& error);
    // The GL name to draw with: the full picture (phase -1) or the halved copy of that phase,
    // uploaded if need be; 0 when the texture has nothing drawable. A texture whose full
    // picture is uploaded has no copies, so `phase` comes back as the one to draw with.
    GLuint prepareTexture(const Texture& texture, int& phase);
    // The phase to ask prepareTexture for when a quad draws from the phase-0 copy at half scale
    // without being placed exactly on it.
    static constexpr int kAnyPlacement = 4;
    // This frame is at half scale and the texture comes from a file: every quad of it draws
    // from a halved copy, and the full picture is not kept on the GPU.
    bool drawsFromScaledCopy(const Texture& texture) const;
    static UvMapping halfCopyMapping(const Texture& texture, int phase);
    // The program to draw with: the node's own once it links, else the default.
    GLuint prepareProgram(const ShaderProgram* program);
    GLuint buildProgram(const std::string& vertexSource, const std::string& fragmentSource,
                        std::string& log);
    void sendUniforms(ProgramInfo& info, GLuint name, const ShaderProgram& program);
    void applyScissor();
    void flush();
    void deleteReleased();
    void releaseTexture(uint32_t name);
    void releaseProgram(uint32_t name);

    GLFunctions gl_;
    std::string description_;
    GLuint vertexBuffer_ = 0, indexBuffer_ = 0;
    GLuint whiteTexture_ = 0;
    GLuint defaultProgram_ = 0;
    std::unordered_map<GLuint, ProgramInfo> programInfo_;
    // What each texture (by its full-size name) was last given: the filter set, and its halved
    // copies by phase with the version of the pixels each was made from.
    struct HalfCopy {
        GLuint name = 0;
        uint32_t version = 0;
        int filter = 0;
    };
    struct TextureState {
        int filter = 0;
        HalfCopy halves[4];
    };
    std::unordered_map<GLuint, TextureState> textureState_;
    // Frame pixels per design unit, and whether they make half scale or less.
    float sx_ = 0, sy_ = 0;
    bool halfScale_ = false;

    // What is bound now; 0 means "bind again before drawing".
    GLuint boundTexture_ = 0, boundProgram_ = 0;
    Blend boundBlend_ = Blend::Normal;
    bool blendSet_ = false;
    ProgramInfo* boundInfo_ = nullptr;
    const ShaderProgram* boundOwner_ = nullptr;

    std::vector<Vertex> vertices_;
    float projection_[16] = {};
    uint64_t projectionSerial_ = 1;
    Size visible_, frame_;
    int framePixelsWide_ = 0, framePixelsHigh_ = 0;
    bool inFrame_ = false;
    std::vector<Rect> clips_;
    bool clipEmpty_ = false;
    // The part being redrawn, if the frame is partial (frame pixels, y up).
    std::optional<PixelBox> part_;
    float clear_[4] = {};  // premultiplied

    // The canvas: a texture the frame draws into, and the window's own framebuffer it is
    // copied to.
    GLuint canvasFramebuffer_ = 0, canvasTexture_ = 0;
    int canvasWide_ = 0, canvasHigh_ = 0;
    GLint windowFramebuffer_ = 0;
    bool canvasFailed_ = false;  // the driver would not draw into it: the window it is
    bool drawingToCanvas_ = false;
    bool windowKeepsPicture_ = false;
    // The last finished frame is still there to draw over (canvas or window), at this size.
    bool pictureKept_ = false;
    int keptWide_ = 0, keptHigh_ = 0;

    bool pixelsRequested_ = false;
    std::optional<Image> pixels_;
    // Texture pixels were freed this frame: their memory goes back at the end of it.
    bool pixelsDropped_ = false;
    uint64_t drawCalls_ = 0, lastFrameDrawCalls_ = 0;
    uint64_t halfCopyUploads_ = 0;

    // Release hooks may fire on any thread that drops the last handle: names wait here for
    // the next frame, and the owners are remembered so a renderer going away can forget its
    // names in the objects that outlive it.
    std::mutex releaseMutex_;
    std::vector<GLuint> releasedTextures_, releasedPrograms_;
    std::unordered_map<GLuint, const Texture*> textureOwners_;
    std::unordered_map<GLuint, const ShaderProgram*> programOwners_;
};

}  // namespace engine
