#pragma once
// GLRenderer: the desktop renderer, drawing the scene with OpenGL ES 2.
//
// Quads are batched: consecutive quads with the same texture, blend mode and program go to the
// GPU in one draw call, and a change of any of them, of the clip, or the end of the frame sends
// the batch. Textures are uploaded from their pixels on first use and again whenever their
// version moves on; a texture made from a file then drops its pixels (the GPU has them, and the
// file gives them again should the texture upload once more), one made in memory keeps them
// for a later renderer. A node's shader program is compiled and linked the first time it
// draws, and a program that does not build is drawn with the default one (its log is kept in
// its backend slot). Textures and programs that go away are deleted at the start of the next
// frame, on the thread that draws.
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

    // Null, and the reason in `error`, when the GL entry points or the default program are
    // missing. Needs the context current.
    static std::unique_ptr<GLRenderer> create(std::string& error);
    ~GLRenderer() override;

    void beginFrame(Color4F clearColor, Size visible, Size framePixels) override;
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

    GLRenderer() = default;
    bool init(std::string& error);
    // 0 when the texture has nothing drawable.
    GLuint prepareTexture(const Texture& texture);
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
    // Filter mode last set on each texture.
    std::unordered_map<GLuint, bool> textureLinear_;

    // What is bound now; 0 means "bind again before drawing".
    GLuint boundTexture_ = 0, boundProgram_ = 0;
    BlendMode boundBlend_ = BlendMode::Normal;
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

    bool pixelsRequested_ = false;
    std::optional<Image> pixels_;
    // Texture pixels were freed this frame: their memory goes back at the end of it.
    bool pixelsDropped_ = false;
    uint64_t drawCalls_ = 0, lastFrameDrawCalls_ = 0;

    // Release hooks may fire on any thread that drops the last handle: names wait here for
    // the next frame, and the owners are remembered so a renderer going away can forget its
    // names in the objects that outlive it.
    std::mutex releaseMutex_;
    std::vector<GLuint> releasedTextures_, releasedPrograms_;
    std::unordered_map<GLuint, const Texture*> textureOwners_;
    std::unordered_map<GLuint, const ShaderProgram*> programOwners_;
};

}  // namespace engine
