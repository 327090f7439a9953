#include "engine/render/GLRenderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/render/HalfScale.h"
#include "engine/render/QuadCull.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

static_assert(sizeof(Vertex) == 20, "vertices go to GL as they are laid out in memory");

const char* const kDefaultVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Texels and vertex colours are both premultiplied, so their product is too.
const char* const kDefaultFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// GLSL wants #version before anything but blanks and comments.
bool startsWithVersion(const std::string& source) {
    size_t i = 0;
    while (i < source.size()) {
        if (std::isspace(static_cast<unsigned char>(source[i]))) {
            ++i;
        } else if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            if (i == std::string::npos) return false;
        } else if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i + 2);
            if (i == std::string::npos) return false;
            i += 2;
        } else {
            return source.compare(i, 8, "#version") == 0;
        }
    }
    return false;
}

Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.getMinX(), b.getMinX()), x1 = std::min(a.getMaxX(), b.getMaxX());
    float y0 = std::max(a.getMinY(), b.getMinY()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

std::string infoLog(const GLFunctions& gl, GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        gl.getProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        gl.getShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    if (length <= 1) return {};
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    if (isProgram) {
        gl.getProgramInfoLog(object, length, &written, log.data());
    } else {
        gl.getShaderInfoLog(object, length, &written, log.data());
    }
    log.resize(static_cast<size_t>(std::max(0, written)));
    return log;
}

GLuint compileShader(const GLFunctions& gl, GLenum type, const std::string& source,
                     std::string& log) {
    std::string text = startsWithVersion(source) ? source : "#version 100\n" + source;
    GLuint shader = gl.createShader(type);
    if (!shader) {
        log = "could not create a shader object";
        return 0;
    }
    const char* src = text.c_str();
    gl.shaderSource(shader, 1, &src, nullptr);
    gl.compileShader(shader);
    GLint ok = GL_FALSE;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string what = infoLog(gl, shader, false);
        log = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
              " shader: " + (what.empty() ? "did not compile" : what);
        gl.deleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::unique_ptr<GLRenderer> GLRenderer::create(std::string& error) {
    std::unique_ptr<GLRenderer> r(new GLRenderer());
    if (!r->init(error)) return nullptr;
    return r;
}

bool GLRenderer::init(std::string& error) {
    std::string missing;
    if (!gl_.load(missing)) {
        error = "the GL driver lacks " + missing;
        return false;
    }
    auto text = [&](GLenum what) {
        const GLubyte* s = gl_.getString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    description_ = text(GL_VERSION) + " (" + text(GL_RENDERER) + ")";

    std::string log;
    defaultProgram_ = buildProgram(kDefaultVertexShader, kDefaultFragmentShader, log);
    if (!defaultProgram_) {
        error = "the default shader program does not build: " + log;
        return false;
    }

    const uint8_t white[4] = {255, 255, 255, 255};
    gl_.genTextures(1, &whiteTexture_);
    gl_.bindTexture(GL_TEXTURE_2D, whiteTexture_);
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    // Every batch draws quads 0..n of the same index pattern.
    std::vector<GLushort> indices(kMaxQuadsPerDraw * 6);
    for (size_t q = 0; q < kMaxQuadsPerDraw; ++q) {
        auto base = static_cast<GLushort>(q * 4);
        // Corners come top-left, bottom-left, top-right, bottom-right.
        const GLushort pattern[6] = {base,
                                     static_cast<GLushort>(base + 1),
                                     static_cast<GLushort>(base + 2),
                                     static_cast<GLushort>(base + 2),
                                     static_cast<GLushort>(base + 1),
                                     static_cast<GLushort>(base + 3)};
        std::copy(pattern, pattern + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    gl_.genBuffers(1, &indexBuffer_);
    gl_.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    gl_.bufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                   GL_STATIC_DRAW);
    gl_.genBuffers(1, &vertexBuffer_);
    gl_.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.pixelStorei(GL_PACK_ALIGNMENT, 1);
    // Not always 0: some platforms give the window a framebuffer object of its own.
    gl_.getIntegerv(GL_FRAMEBUFFER_BINDING, &windowFramebuffer_);

    Texture::onBackendRelease = [this](uint32_t name) { releaseTexture(name); };
    ShaderProgram::onBackendRelease = [this](uint32_t name) { releaseProgram(name); };
    return true;
}

GLRenderer::~GLRenderer() {
    Texture::onBackendRelease = nullptr;
    ShaderProgram::onBackendRelease = nullptr;
    if (!gl_.deleteTextures) return;  // never loaded

    // Textures and programs that outlive us must not keep names of this context: a later
    // renderer would find its own objects under them.
    std::vector<GLuint> textures, programs;
    {
        std::lock_guard<std::mutex> lock(releaseMutex_);
        for (auto& [name, owner] : textureOwners_) {
            owner->backend = Texture::BackendSlot{};
            textures.push_back(name);
        }
        for (auto& [name, owner] : programOwners_) {
            owner->backend.program = 0;
            owner->backend.linked = false;
            programs.push_back(name);
        }
        textureOwners_.clear();
        programOwners_.clear();
    }
    deleteReleased();
    for (GLuint t : std::vector<GLuint>(textures)) {
        auto st = textureState_.find(t);
        if (st == textureState_.end()) continue;
        for (const HalfCopy& c : st->second.halves) {
            if (c.name) textures.push_back(c.name);
        }
    }
    if (!textures.empty())
        gl_.deleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    for (GLuint p : programs) gl_.deleteProgram(p);
    if (whiteTexture_) gl_.deleteTextures(1, &whiteTexture_);
    if (defaultProgram_) gl_.deleteProgram(defaultProgram_);
    if (canvasFramebuffer_) {
        gl_.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(windowFramebuffer_));
        gl_.deleteFramebuffers(1, &canvasFramebuffer_);
    }
    if (canvasTexture_) gl_.deleteTextures(1, &canvasTexture_);
    GLuint buffers[2] = {vertexBuffer_, indexBuffer_};
    gl_.deleteBuffers(2, buffers);
}

// --- release

void GLRenderer::releaseTexture(uint32_t name) {
    std::lock_guard<std::mutex> lock(releaseMutex_);
    if (textureOwners_.erase(name)) releasedTextures_.push_back(name);
}

void GLRenderer::releaseProgram(uint32_t name) {
    std::lock_guard<std::mutex> lock(releaseMutex_);
    if (programOwners_.erase(name)) releasedPrograms_.push_back(name);
}

void GLRenderer::deleteReleased() {
    std::vector<GLuint> textures, programs;
    {
        std::lock_guard<std::mutex> lock(releaseMutex_);
        textures.swap(releasedTextures_);
        programs.swap(releasedPrograms_);
    }
    // The half-size copies go with their texture; gathered apart, since appending to the list
    // being walked would move it under the loop.
    std::vector<GLuint> copies;
    for (GLuint t : textures) {
        auto st = textureState_.find(t);
        if (st == textureState_.end()) continue;
        for (const HalfCopy& c : st->second.halves) {
            if (c.name) copies.push_back(c.name);
        }
        textureState_.erase(st);
    }
    textures.insert(textures.end(), copies.begin(), copies.end());
    if (!textures.empty()) {
        gl_.deleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }
    for (GLuint p : programs) {
        gl_.deleteProgram(p);
        programInfo_.erase(p);
    }
}

// --- frame

void GLRenderer::beginFrame(Color4F clearColor, Size visible, Size framePixels) {
    startFrame(clearColor, visible, framePixels, false);
}

void GLRenderer::beginPartialFrame(Color4F clearColor, Size visible, Size framePixels) {
    startFrame(clearColor, visible, framePixels, true);
}

void GLRenderer::startFrame(Color4F clearColor, Size visible, Size framePixels, bool keep) {
    resetCounts();
    deleteReleased();
    drawCalls_ = 0;
    pixels_.reset();
    vertices_.clear();
    clips_.clear();
    clipEmpty_ = false;
    part_.reset();
    inFrame_ = true;

    framePixelsWide_ = std::max(0, static_cast<int>(std::lround(framePixels.width)));
    framePixelsHigh_ = std::max(0, static_cast<int>(std::lround(framePixels.height)));
    frame_ = Size(static_cast<float>(framePixelsWide_), static_cast<float>(framePixelsHigh_));
    sx_ = visible.width > 0 ? frame_.width / visible.width : 0.0f;
    sy_ = visible.height > 0 ? frame_.height / visible.height : 0.0f;
    halfScale_ = HalfScale::isHalfScale(sx_, sy_);
    if (visible != visible_) {
        visible_ = visible;
        ++projectionSerial_;
    }
    // Design units (origin bottom-left) to clip space, column-major.
    std::fill(std::begin(projection_), std::end(projection_), 0.0f);
    const bool drawable = visible.width > 0 && visible.height > 0;
    projection_[0] = drawable ? 2.0f / visible.width : 0.0f;
    projection_[5] = drawable ? 2.0f / visible.height : 0.0f;
    projection_[10] = -1.0f;
    projection_[12] = -1.0f;
    projection_[13] = -1.0f;
    projection_[15] = 1.0f;
    if (!drawable) clipEmpty_ = true;

    // A canvas made or resized here holds nothing yet: such a frame is drawn whole.
    const bool sameSize = framePixelsWide_ == keptWide_ && framePixelsHigh_ == keptHigh_;
    if (windowKeepsPicture_) {
        gl_.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(windowFramebuffer_));
        drawingToCanvas_ = false;
    } else {
        drawingToCanvas_ = prepareCanvas();
    }
    keep = keep && (drawingToCanvas_ || windowKeepsPicture_) && pictureKept_ && sameSize;
    pictureKept_ = false;

    gl_.viewport(0, 0, framePixelsWide_, framePixelsHigh_);
    gl_.disable(GL_SCISSOR_TEST);
    gl_.disable(GL_DEPTH_TEST);
    gl_.disable(GL_CULL_FACE);
    const float a = clearColor.a;
    clear_[0] = clearColor.r * a;
    clear_[1] = clearColor.g * a;
    clear_[2] = clearColor.b * a;
    clear_[3] = a;
    gl_.clearColor(clear_[0], clear_[1], clear_[2], clear_[3]);
    if (!keep) gl_.clear(GL_COLOR_BUFFER_BIT);

    gl_.bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    gl_.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    gl_.enableVertexAttribArray(ShaderProgram::kAttribPosition);
    gl_.enableVertexAttribArray(ShaderProgram::kAttribColor);
    gl_.enableVertexAttribArray(ShaderProgram::kAttribTexCoord);
    gl_.vertexAttribPointer(ShaderProgram::kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(Vertex, x)));
    gl_.vertexAttribPointer(ShaderProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<const void*>(offsetof(Vertex, color)));
    gl_.vertexAttribPointer(ShaderProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(Vertex, u)));
    gl_.activeTexture(GL_TEXTURE0);

    boundTexture_ = 0;
    boundProgram_ = 0;
    boundInfo_ = nullptr;
    boundOwner_ = nullptr;
    blendSet_ = false;
}

void GLRenderer::redrawOnly(const PixelBox& part) {
    if (!inFrame_) return;
    flush();
    part_ = intersect(part, PixelBox{0, 0, framePixelsWide_, framePixelsHigh_});
    if (!part_->empty()) {
        gl_.enable(GL_SCISSOR_TEST);
        gl_.scissor(part_->x0, part_->y0, part_->width(), part_->height());
        gl_.clear(GL_COLOR_BUFFER_BIT);
    }
    applyScissor();
}

bool GLRenderer::prepareCanvas() {
    if (canvasFailed_ || framePixelsWide_ <= 0 || framePixelsHigh_ <= 0) {
        gl_.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(windowFramebuffer_));
        return false;
    }
    if (canvasFramebuffer_ && canvasWide_ == framePixelsWide_ && canvasHigh_ == framePixelsHigh_) {
        gl_.bindFramebuffer(GL_FRAMEBUFFER, canvasFramebuffer_);
        return true;
    }
    if (!canvasTexture_) gl_.genTextures(1, &canvasTexture_);
    if (!canvasFramebuffer_) gl_.genFramebuffers(1, &canvasFramebuffer_);
    gl_.bindTexture(GL_TEXTURE_2D, canvasTexture_);
    boundTexture_ = 0;
    // Copied texel for pixel: nearest is exact and the cheapest.
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    while (gl_.getError() != GL_NO_ERROR) {
    }
    gl_.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, framePixelsWide_, framePixelsHigh_, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, nullptr);
    gl_.bindFramebuffer(GL_FRAMEBUFFER, canvasFramebuffer_);
    gl_.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, canvasTexture_,
                             0);
    const bool complete = gl_.getError() == GL_NO_ERROR &&
                          gl_.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        std::fprintf(stderr,
                     "engine: cannot draw into a %d x %d canvas; drawing every frame "
                     "whole into the window\n",
                     framePixelsWide_, framePixelsHigh_);
        gl_.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(windowFramebuffer_));
        gl_.deleteFramebuffers(1, &canvasFramebuffer_);
        gl_.deleteTextures(1, &canvasTexture_);
        canvasFramebuffer_ = canvasTexture_ = 0;
        canvasWide_ = canvasHigh_ = 0;
        canvasFailed_ = true;
        return false;
    }
    canvasWide_ = framePixelsWide_;
    canvasHigh_ = framePixelsHigh_;
    return true;
}

void GLRenderer::presentCanvas() {
    const int w = canvasWide_, h = canvasHigh_;
    gl_.disable(GL_SCISSOR_TEST);
    if (gl_.blitFramebuffer) {
        gl_.bindFramebuffer(GLFunctions::kReadFramebuffer, canvasFramebuffer_);
        gl_.bindFramebuffer(GLFunctions::kDrawFramebuffer, static_cast<GLuint>(windowFramebuffer_));
        gl_.blitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        // One quad over the whole design area, sampling the canvas (row 0 at the bottom, as
        // drawn) texel for pixel with blending off.
        gl_.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(windowFramebuffer_));
        const Color4B white{255, 255, 255, 255};
        const float W = visible_.width, H = visible_.height;
        const Quad q{
            {0, H, white, 0, 1}, {0, 0, white, 0, 0}, {W, H, white, 1, 1}, {W, 0, white, 1, 0}};
        drawRun(canvasTexture_, defaultProgram_, nullptr, Blend::Off, &q, 1, UvMapping{});
        flush();
    }
    gl_.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(windowFramebuffer_));
}

void GLRenderer::drawQuads(const Texture* texture, const Quad* quads, size_t count, BlendMode blend,
                           const ShaderProgram* program) {
    countSubmission(texture, count, blend, program);
    if (!inFrame_ || !quads || count == 0 || clipEmpty_) return;

    const bool halves = texture && HalfScale::canHalve(*texture);
    // In a window at half scale or less, a file picture draws from its phase-0 halved copy
    // whatever the quad: one copy on the GPU, and the full pixels never decoded (a copy of
    // another phase would need them, and an atlas then had up to four copies). Quads placed
    // on the half-size grid sample it texel for pixel (nearest: a quarter of bilinear's work),
    // those placed mid-pixel a quarter texel to one side, so they show shifted by half a
    // pixel rather than blurred; all other quads sample it bilinear.
    const bool scaled = halves && drawsFromScaledCopy(*texture);
    auto phaseOf = [&](const Quad& q) {
        if (!halves) return -1;
        const int p = HalfScale::phaseOf(q, *texture, sx_, sy_);
        return scaled && p < 0 ? kAnyPlacement : p;
    };
    // The first upload decodes the picture, and with it learns whether it is opaque.
    int firstPhase = phaseOf(quads[0]);
    GLuint tex = texture ? prepareTexture(*texture, firstPhase) : whiteTexture_;
    if (!tex) return;
    GLuint prog = prepareProgram(program);
    const ShaderProgram* owner = prog == defaultProgram_ ? nullptr : program;

    // An opaque quad of the default program replaces what is under it whether or not it
    // blends, and without blending the rasteriser need not read the frame back. Runs of such
    // quads draw with blending off, the rest as asked; runs shown at half size on the pixel
    // grid sample a halved copy.
    const bool mayBeOpaque =
        blend == BlendMode::Normal && !owner && (!texture || texture->isOpaque());
    auto opaqueOf = [&](const Quad& q) {
        return mayBeOpaque && QuadCull::paintsOpaque(nullptr, blend, nullptr, q);
    };
    for (size_t i = 0; i < count;) {
        const bool opaque = opaqueOf(quads[i]);
        const int phase = phaseOf(quads[i]);
        size_t j = i + 1;
        while (j < count && opaqueOf(quads[j]) == opaque && phaseOf(quads[j]) == phase) ++j;
        int used = phase;
        if (texture) tex = prepareTexture(*texture, used);
        if (tex) {
            UvMapping uv = texture && used >= 0 ? halfCopyMapping(*texture, used) : UvMapping{};
            if (scaled && used == 0 && phase > 0 && phase < kAnyPlacement) {
                if (phase & 1) uv.offsetU += 0.25f / Image::halfSize(texture->getPixelsWide(), 0);
                if (phase & 2) uv.offsetV += 0.25f / Image::halfSize(texture->getPixelsHigh(), 0);
            }
            drawRun(tex, prog, owner, opaque ? Blend::Off : toBlend(blend), quads + i, j - i, uv);
        }
        i = j;
    }
}

void GLRenderer::drawRun(GLuint tex, GLuint prog, const ShaderProgram* owner, Blend blend,
                         const Quad* quads, size_t count, const UvMapping& uv) {
    const bool same = tex == boundTexture_ && prog == boundProgram_ && owner == boundOwner_ &&
                      blendSet_ && blend == boundBlend_ && boundInfo_ &&
                      boundInfo_->projectionSent == projectionSerial_ &&
                      (!owner || owner->getUniformsVersion() == boundInfo_->uniformsSent);
    if (!same) {
        flush();
        if (tex != boundTexture_) {
            gl_.bindTexture(GL_TEXTURE_2D, tex);
            boundTexture_ = tex;
        }
        ProgramInfo& info = programInfo_[prog];
        if (prog != boundProgram_) {
            gl_.useProgram(prog);
            boundProgram_ = prog;
        }
        if (info.projectionSent != projectionSerial_) {
            if (info.mvpLocation >= 0) {
                gl_.uniformMatrix4fv(info.mvpLocation, 1, GL_FALSE, projection_);
            }
            info.projectionSent = projectionSerial_;
        }
        if (owner && owner->getUniformsVersion() != info.uniformsSent) {
            sendUniforms(info, prog, *owner);
        }
        boundInfo_ = &info;
        boundOwner_ = owner;
        if (!blendSet_ || blend != boundBlend_) {
            if (blend == Blend::Off) {
                gl_.disable(GL_BLEND);
            } else {
                if (!blendSet_ || boundBlend_ == Blend::Off) gl_.enable(GL_BLEND);
                if (blend == Blend::Additive) {
                    gl_.blendFunc(GL_ONE, GL_ONE);
                } else {
                    gl_.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                }
            }
            boundBlend_ = blend;
            blendSet_ = true;
        }
    }

    for (size_t i = 0; i < count; ++i) {
        if (vertices_.size() / 4 >= kMaxQuadsPerDraw) flush();
        const Quad& q = quads[i];
        vertices_.push_back(q.tl);
        vertices_.push_back(q.bl);
        vertices_.push_back(q.tr);
        vertices_.push_back(q.br);
        if (!uv.identity) {
            for (auto v = vertices_.end() - 4; v != vertices_.end(); ++v) {
                v->u = v->u * uv.scaleU + uv.offsetU;
                v->v = v->v * uv.scaleV + uv.offsetV;
            }
        }
    }
}

void GLRenderer::flush() {
    if (vertices_.empty()) return;
    gl_.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                   vertices_.data(), GL_STREAM_DRAW);
    gl_.drawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6),
                     GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
    vertices_.clear();
}

void GLRenderer::endFrame() {
    if (!inFrame_) return;
    flush();
    inFrame_ = false;
    // The picture read back is the canvas's, before anything moves it to the window.
    const bool presentAfter = drawingToCanvas_;
    if (pixelsDropped_) {
        Texture::returnFreedMemory();
        pixelsDropped_ = false;
    }
    lastFrameDrawCalls_ = drawCalls_;
    if (pixelsRequested_ && framePixelsWide_ > 0 && framePixelsHigh_ > 0) {
        // Read before the swap: afterwards the back buffer's content is undefined.
        Image image(framePixelsWide_, framePixelsHigh_);
        gl_.readPixels(0, 0, framePixelsWide_, framePixelsHigh_, GL_RGBA, GL_UNSIGNED_BYTE,
                       image.rgba.data());
        // GL's row 0 is the bottom one.
        const size_t row = static_cast<size_t>(framePixelsWide_) * 4;
        std::vector<uint8_t> swap(row);
        for (int y = 0; y < framePixelsHigh_ / 2; ++y) {
            uint8_t* top = image.pixel(0, y);
            uint8_t* bottom = image.pixel(0, framePixelsHigh_ - 1 - y);
            std::memcpy(swap.data(), top, row);
            std::memcpy(top, bottom, row);
            std::memcpy(bottom, swap.data(), row);
        }
        // The window is opaque whatever alpha the blending left behind.
        for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
        pixels_ = std::move(image);
    }
    pixelsRequested_ = false;
    if (presentAfter) presentCanvas();
    if (presentAfter || windowKeepsPicture_) {
        pictureKept_ = true;
        keptWide_ = framePixelsWide_;
        keptHigh_ = framePixelsHigh_;
    }
    drawingToCanvas_ = false;
}

// --- clip

void GLRenderer::pushClip(const Rect& worldRect) {
    flush();
    Rect r(worldRect.origin,
           Size(std::max(0.0f, worldRect.size.width), std::max(0.0f, worldRect.size.height)));
    clips_.push_back(clips_.empty() ? r : intersect(clips_.back(), r));
    applyScissor();
}

void GLRenderer::popClip() {
    if (clips_.empty()) return;
    flush();
    clips_.pop_back();
    applyScissor();
}

void GLRenderer::applyScissor() {
    const bool drawable = visible_.width > 0 && visible_.height > 0;
    if (clips_.empty()) {
        if (part_) {
            clipEmpty_ = !drawable || part_->empty();
            if (!clipEmpty_) {
                gl_.enable(GL_SCISSOR_TEST);
                gl_.scissor(part_->x0, part_->y0, part_->width(), part_->height());
            }
            return;
        }
        gl_.disable(GL_SCISSOR_TEST);
        clipEmpty_ = !drawable;
        return;
    }
    if (!drawable) {
        clipEmpty_ = true;
        return;
    }
    // GL's window origin is the bottom-left corner, as in design units.
    const float sx = frame_.width / visible_.width, sy = frame_.height / visible_.height;
    const Rect& c = clips_.back();
    auto px = [](float v, float scale, int limit) {
        return std::clamp(static_cast<int>(std::lround(v * scale)), 0, limit);
    };
    int x0 = px(c.getMinX(), sx, framePixelsWide_), x1 = px(c.getMaxX(), sx, framePixelsWide_);
    int y0 = px(c.getMinY(), sy, framePixelsHigh_), y1 = px(c.getMaxY(), sy, framePixelsHigh_);
    if (part_) {
        x0 = std::max(x0, part_->x0);
        y0 = std::max(y0, part_->y0);
        x1 = std::min(x1, part_->x1);
        y1 = std::min(y1, part_->y1);
    }
    clipEmpty_ = x1 <= x0 || y1 <= y0;
    if (clipEmpty_) return;
    gl_.enable(GL_SCISSOR_TEST);
    gl_.scissor(x0, y0, x1 - x0, y1 - y0);
}

// --- textures

namespace {

// What a texture's full-size name holds while only its copies are drawn.
const uint8_t kNoTexel[4] = {0, 0, 0, 0};

}  // namespace

bool GLRenderer::drawsFromScaledCopy(const Texture& texture) const {
    // Labels and other pictures made in memory keep their full size: text must stay sharp,
    // and they change too often to be worth a second picture.
    return halfScale_ && texture.canReloadPixels() && HalfScale::canHalve(texture);
}

GLRenderer::UvMapping GLRenderer::halfCopyMapping(const Texture& texture, int phase) {
    const HalfScale::Mapping m = HalfScale::mapping(texture, phase);
    return UvMapping{false, m.scaleU, m.offsetU, m.scaleV, m.offsetV};
}

GLuint GLRenderer::prepareTexture(const Texture& texture, int& phase) {
    const int w = texture.getPixelsWide(), h = texture.getPixelsHigh();
    if (w <= 0 || h <= 0) return 0;
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    if (!HalfScale::canHalve(texture)) phase = -1;

    // The full-size name is the texture's key here, so it exists even while only a halved
    // copy has been drawn.
    GLuint name = texture.backend.handle;
    if (name == 0) {
        gl_.genTextures(1, &name);
        if (!name) return 0;
        // A texel of storage makes the name a texture object from the start, even when only
        // halved copies are ever drawn.
        flush();
        gl_.bindTexture(GL_TEXTURE_2D, name);
        boundTexture_ = name;
        gl_.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kNoTexel);
        std::lock_guard<std::mutex> lock(releaseMutex_);
        textureOwners_[name] = &texture;
        texture.backend.handle = name;
        texture.backend.version = 0;
    }
    TextureState& st = textureState_[name];
    // Once the full picture is on the GPU (an atlas with sprites in motion, say), every quad
    // draws from it: copies beside it would only add memory. At half scale a file picture
    // goes back to its copies instead, and the full picture is let go once they are up.
    const bool fullUploaded = texture.backend.version == texture.getVersion();
    const bool anyPlacement = phase == kAnyPlacement;
    const bool scaled = phase >= 0 && drawsFromScaledCopy(texture);
    if (scaled) phase = 0;
    if (fullUploaded && !scaled) phase = -1;
    HalfCopy* copy = phase >= 0 ? &st.halves[phase] : nullptr;
    if (copy && !copy->name) {
        gl_.genTextures(1, &copy->name);
        if (!copy->name) return 0;
    }
    const GLuint target = copy ? copy->name : name;
    uint32_t& version = copy ? copy->version : texture.backend.version;
    int& filter = copy ? copy->filter : st.filter;

    const bool stale = version != texture.getVersion();
    // A copy drawn with each pixel centre on (or, at half scale, near) one of its texel centres
    // is sampled nearest, which gives what bilinear does there for less work; at half scale
    // the copy under any other quad is sampled bilinear. A texture drawn both ways in a frame
    // switches between them (one more draw call each time).
    const bool smooth = copy ? anyPlacement && scaled : texture.isLinearFilter();
    const int wanted = smooth ? GL_LINEAR : GL_NEAREST;
    if (!stale && filter == wanted) return target;

    // Only an upload needs the pixels; a file texture decodes here the first time (straight to
    // half size for the phase-0 copy, so its full pixels are never all in memory).
    const uint8_t* pixels = nullptr;
    std::vector<uint8_t> halved;
    const int uw = copy ? Image::halfSize(w, phase & 1) : w;
    const int uh = copy ? Image::halfSize(h, phase >> 1) : h;
    if (stale) {
        if (copy && phase == 0) {
            halved = texture.getHalvedPixels();
            if (halved.size() < static_cast<size_t>(uw) * uh * 4) return 0;
        } else {
            const auto& data = texture.getPixels();
            if (data.size() < bytes) return 0;
            if (copy) halved = Image::halve(data.data(), w, h, phase & 1, phase >> 1);
        }
        pixels = copy ? halved.data() : texture.getPixels().data();
    }

    // The pending batch may sample this texture: draw it with what it was given first.
    flush();
    gl_.bindTexture(GL_TEXTURE_2D, target);
    boundTexture_ = target;
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, wanted);
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, wanted);
    filter = wanted;
    if (stale) {
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (copy) {
            pixelsDropped_ = true;  // the copy's memory goes back at the end of the frame
            ++halfCopyUploads_;
        }
        while (gl_.getError() != GL_NO_ERROR) {
        }
        gl_.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, uw, uh, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        if (GLenum err = gl_.getError(); err != GL_NO_ERROR) {
            // Usually larger than the driver allows; the quads draw black, we carry on.
            std::fprintf(stderr, "engine: texture %s (%d x %d) did not upload, GL error 0x%x\n",
                         texture.getPath().empty() ? "(unnamed)" : texture.getPath().c_str(), uw,
                         uh, err);
        }
        // Even a failed upload counts, so a bad texture is reported once, not every frame.
        version = texture.getVersion();
        if (!copy) {
            for (HalfCopy& c : st.halves) {
                if (c.name) gl_.deleteTextures(1, &c.name);
                c = HalfCopy{};
            }
        } else if (scaled && texture.backend.version != 0) {
            // Back at half scale after a larger window: the full picture's storage goes (the
            // name stays as the texture's key) and is uploaded again should the window grow.
            gl_.bindTexture(GL_TEXTURE_2D, name);
            gl_.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kNoTexel);
            gl_.bindTexture(GL_TEXTURE_2D, target);
            texture.backend.version = 0;
        }
        // The GPU has them now; a file texture decodes again should anything else ask (another
        // size of it included: keeping every picture's pixels to the end of the frame just in
        // case cost more memory at start-up than the rare second decode costs time).
        if (texture.releasePixels()) pixelsDropped_ = true;
    }
    return target;
}

// --- programs

GLuint GLRenderer::buildProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                std::string& log) {
    GLuint vs = compileShader(gl_, GL_VERTEX_SHADER, vertexSource, log);
    if (!vs) return 0;
    GLuint fs = compileShader(gl_, GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fs) {
        gl_.deleteShader(vs);
        return 0;
    }
    GLuint program = gl_.createProgram();
    if (!program) {
        log = "could not create a program object";
        gl_.deleteShader(vs);
        gl_.deleteShader(fs);
        return 0;
    }
    gl_.attachShader(program, vs);
    gl_.attachShader(program, fs);
    gl_.bindAttribLocation(program, ShaderProgram::kAttribPosition, "a_position");
    gl_.bindAttribLocation(program, ShaderProgram::kAttribColor, "a_color");
    gl_.bindAttribLocation(program, ShaderProgram::kAttribTexCoord, "a_texCoord");
    gl_.linkProgram(program);
    // Attached shaders live as long as the program; these names are not needed any more.
    gl_.deleteShader(vs);
    gl_.deleteShader(fs);
    GLint ok = GL_FALSE;
    gl_.getProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string what = infoLog(gl_, program, true);
        log = "link: " + (what.empty() ? std::string("failed") : what);
        gl_.deleteProgram(program);
        return 0;
    }

    ProgramInfo& info = programInfo_[program];
    info = ProgramInfo{};
    info.mvpLocation = gl_.getUniformLocation(program, "u_MVPMatrix");
    GLint sampler = gl_.getUniformLocation(program, "u_texture");
    gl_.useProgram(program);
    if (sampler >= 0) gl_.uniform1i(sampler, 0);
    boundProgram_ = program;
    boundInfo_ = nullptr;
    return program;
}

GLuint GLRenderer::prepareProgram(const ShaderProgram* program) {
    if (!program || program->backend.failed) return defaultProgram_;
    if (program->backend.linked && programInfo_.count(program->backend.program)) {
        return program->backend.program;
    }

    flush();
    std::string log;
    GLuint name = buildProgram(program->getVertexSource(), program->getFragmentSource(), log);
    if (!name) {
        program->backend.program = 0;
        program->backend.linked = false;
        program->backend.failed = true;
        program->backend.log = log;
        const std::string& vf = program->getVertexFile();
        const std::string& ff = program->getFragmentFile();
        std::fprintf(stderr,
                     "engine: shader program %s + %s does not build, drawing with the default "
                     "one instead:\n%s\n",
                     vf.empty() ? "(source)" : vf.c_str(), ff.empty() ? "(source)" : ff.c_str(),
                     log.c_str());
        return defaultProgram_;
    }
    program->backend.program = name;
    program->backend.linked = true;
    program->backend.failed = false;
    program->backend.log.clear();
    std::lock_guard<std::mutex> lock(releaseMutex_);
    programOwners_[name] = program;
    return name;
}

void GLRenderer::sendUniforms(ProgramInfo& info, GLuint name, const ShaderProgram& program) {
    for (const auto& [uniform, value] : program.getUniforms()) {
        auto it = info.locations.find(uniform);
        if (it == info.locations.end()) {
            it = info.locations.emplace(uniform, gl_.getUniformLocation(name, uniform.c_str()))
                     .first;
        }
        const GLint loc = it->second;
        // Unknown to the shader (or optimised away): nothing to set.
        if (loc < 0) continue;
        switch (value.count) {
            case 0:
                gl_.uniform1i(loc, value.i);
                break;
            case 1:
                gl_.uniform1fv(loc, 1, value.f);
                break;
            case 2:
                gl_.uniform2fv(loc, 1, value.f);
                break;
            case 3:
                gl_.uniform3fv(loc, 1, value.f);
                break;
            default:
                gl_.uniform4fv(loc, 1, value.f);
                break;
        }
    }
    info.uniformsSent = program.getUniformsVersion();
}

}  // namespace engine
