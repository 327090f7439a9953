#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/HalfScale.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
inline uint8_t clamp255(float v) {
    return static_cast<uint8_t>(v <= 0 ? 0 : (v >= 255 ? 255 : v + 0.5f));
}

// Premultiplied pixels back to straight alpha, as a PNG holds them.
void unpremultiply(Image& image) {
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        unsigned a = image.rgba[i + 3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            image.rgba[i + c] =
                static_cast<uint8_t>(std::min(255u, (image.rgba[i + c] * 255u + a / 2) / a));
        }
    }
}
}  // namespace

SoftwareRenderer::SoftwareRenderer(Paints paints) : paints_(paints) {
    if (paints_ == Paints::EveryFrame) {
        bands_ = std::make_unique<PaintBands>(std::clamp(PaintBands::coresToUse(), 1, 8));
    }
    // Only a window's renderer keeps copies of textures, and so needs to hear when they go;
    // while another renderer listens (a GL one alive beside it), it draws from the pictures
    // themselves instead.
    if (paints_ == Paints::EveryFrame && !Texture::onBackendRelease) {
        Texture::onBackendRelease = [this](uint32_t handle) { releaseTexture(handle); };
        tracksTextures_ = true;
    }
}

SoftwareRenderer::~SoftwareRenderer() {
    if (!tracksTextures_) return;
    Texture::onBackendRelease = nullptr;
    // Textures that outlive us must not keep handles a later renderer would misread.
    std::lock_guard<std::mutex> lock(releaseMutex_);
    for (auto& [handle, owner] : owners_) owner->backend = Texture::BackendSlot{};
}

void SoftwareRenderer::releaseTexture(uint32_t handle) {
    std::lock_guard<std::mutex> lock(releaseMutex_);
    if (owners_.erase(handle)) released_.push_back(handle);
}

void SoftwareRenderer::beginFrame(Color4F clear, Size visible, Size framePixels) {
    startFrame(clear, visible, framePixels, false);
}

void SoftwareRenderer::beginPartialFrame(Color4F clear, Size visible, Size framePixels) {
    startFrame(clear, visible, framePixels, true);
}

void SoftwareRenderer::startFrame(Color4F clear, Size visible, Size framePixels, bool keep) {
    resetCounts();
    clips_.clear();
    capture_ = requested_;
    requested_ = false;
    painting_ = paints_ == Paints::EveryFrame || capture_;
    if (!painting_) return;
    {
        std::vector<uint32_t> gone;
        {
            std::lock_guard<std::mutex> lock(releaseMutex_);
            gone.swap(released_);
        }
        for (uint32_t handle : gone) halfCopies_.erase(handle);
    }
    const int w = std::max(1, static_cast<int>(std::lround(framePixels.width)));
    const int h = std::max(1, static_cast<int>(std::lround(framePixels.height)));
    scale_ = visible.height > 0 ? static_cast<float>(h) / visible.height : 1.0f;
    halfScale_ = paints_ == Paints::EveryFrame && visible.width > 0 &&
                 HalfScale::isHalfScale(static_cast<float>(w) / visible.width, scale_);
    if (frame_.width != w || frame_.height != h) {
        frame_ = Image(w, h);
        keep = false;
    }
    clear_[0] = clamp255(clear.r * clear.a * 255);
    clear_[1] = clamp255(clear.g * clear.a * 255);
    clear_[2] = clamp255(clear.b * clear.a * 255);
    clear_[3] = clamp255(clear.a * 255);
    const PixelBox whole{0, 0, w, h};
    ops_.clear();
    if (!keep) fillPart(whole);
    clips_.push_back(whole);
}

void SoftwareRenderer::redrawOnly(const PixelBox& part) {
    if (!painting_) return;
    // The part counts rows up from the bottom, as a frame does; the picture from the top.
    const PixelBox rows{part.x0, frame_.height - part.y1, part.x1, frame_.height - part.y0};
    const PixelBox box = intersect(rows, PixelBox{0, 0, frame_.width, frame_.height});
    fillPart(box);
    clips_.assign(1, box);
}

Vec2 SoftwareRenderer::toPixels(float x, float y) const {
    return Vec2(x * scale_, static_cast<float>(frame_.height) - y * scale_);
}

void SoftwareRenderer::pushClip(const Rect& r) {
    if (!painting_) return;
    Vec2 a = toPixels(r.getMinX(), r.getMaxY()), b = toPixels(r.getMaxX(), r.getMinY());
    const PixelBox p{static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
                     static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y))};
    clips_.push_back(intersect(p, clips_.back()));
}

void SoftwareRenderer::popClip() {
    if (painting_ && clips_.size() > 1) clips_.pop_back();
}

void SoftwareRenderer::drawQuads(const Texture* texture, const Quad* quads, size_t count,
                                 BlendMode blend, const ShaderProgram* program) {
    countSubmission(texture, count, blend, program);
    if (!painting_ || clips_.back().empty()) return;
    QuadPainter::Look look = QuadPainter::Look::Plain;
    if (program) {
        if (program->getSoftwareLook() == ShaderProgram::SoftwareLook::Grayscale)
            look = QuadPainter::Look::Gray;
        if (program->getSoftwareLook() == ShaderProgram::SoftwareLook::Bloom)
            look = QuadPainter::Look::Bloom;
    }
    for (size_t i = 0; i < count; ++i) paint(texture, quads[i], blend, look);
}

const SoftwareRenderer::HalfCopy* SoftwareRenderer::halfCopyOf(const Texture& texture) {
    if (texture.backend.handle == 0) {
        std::lock_guard<std::mutex> lock(releaseMutex_);
        texture.backend.handle = nextHandle_++;
        texture.backend.version = 0;
        owners_[texture.backend.handle] = &texture;
    }
    HalfCopy& copy = halfCopies_[texture.backend.handle];
    if (copy.version == texture.getVersion()) return copy.rgba.empty() ? nullptr : &copy;
    // Straight from the file to half size when the full pixels are not in memory; when they
    // are, they go once the copy is made (the file gives them back if a larger window wants
    // them).
    copy.width = Image::halfSize(texture.getPixelsWide(), 0);
    copy.height = Image::halfSize(texture.getPixelsHigh(), 0);
    copy.rgba = texture.getHalvedPixels();
    copy.version = texture.getVersion();
    ++halfCopiesMade_;
    if (texture.hasPixelsInMemory() && texture.releasePixels()) pixelsDropped_ = true;
    if (copy.rgba.size() < static_cast<size_t>(copy.width) * copy.height * 4) {
        copy.rgba.clear();  // a damaged file draws as nothing (the texture said why)
        return nullptr;
    }
    return &copy;
}

bool SoftwareRenderer::sampledFrom(const Texture& texture, const Quad& q, Sampled& out) {
    const int w = texture.getPixelsWide(), h = texture.getPixelsHigh();
    if (w <= 0 || h <= 0) return false;
    if (halfScale_ && tracksTextures_ && texture.canReloadPixels() &&
        HalfScale::canHalve(texture)) {
        const HalfCopy* copy = halfCopyOf(texture);
        if (!copy) return false;
        // As the GL renderer draws it: quads on the half-size grid texel for pixel, those
        // placed mid-pixel a quarter texel to one side (sharp rather than blurred), the rest
        // bilinear.
        const int phase = HalfScale::phaseOf(q, texture, scale_, scale_);
        const HalfScale::Mapping m = HalfScale::mapping(texture, 0);
        out.source = QuadPainter::Source{copy->rgba.data(), copy->width, copy->height, phase < 0};
        out.scaleU = m.scaleU;
        out.offsetU = m.offsetU + (phase > 0 && (phase & 1) ? 0.25f / copy->width : 0.0f);
        out.scaleV = m.scaleV;
        out.offsetV = m.offsetV + (phase > 0 && (phase & 2) ? 0.25f / copy->height : 0.0f);
        return true;
    }
    // Asked for only when a frame is painted, so a headless run without captures decodes no
    // picture at all; a picture without pixels (a damaged file) paints nothing.
    const auto& pixels = texture.getPixels();
    if (pixels.size() < static_cast<size_t>(w) * h * 4) return false;
    out.source = QuadPainter::Source{pixels.data(), w, h, texture.isLinearFilter()};
    return true;
}

void SoftwareRenderer::paint(const Texture* texture, const Quad& q, BlendMode blend,
                             QuadPainter::Look look) {
    Sampled sampled;
    if (texture && !sampledFrom(*texture, q, sampled)) return;
    QuadPainter::Shape shape;
    shape.origin = toPixels(q.bl.x, q.bl.y);
    shape.edgeS = toPixels(q.br.x, q.br.y) - shape.origin;
    shape.edgeT = toPixels(q.tl.x, q.tl.y) - shape.origin;
    const float tw = static_cast<float>(sampled.source.width) * sampled.scaleU;
    const float th = static_cast<float>(sampled.source.height) * sampled.scaleV;
    shape.u = q.bl.u * tw + sampled.offsetU * static_cast<float>(sampled.source.width);
    shape.v = q.bl.v * th + sampled.offsetV * static_cast<float>(sampled.source.height);
    shape.uS = (q.br.u - q.bl.u) * tw;
    shape.vS = (q.br.v - q.bl.v) * th;
    shape.uT = (q.tl.u - q.bl.u) * tw;
    shape.vT = (q.tl.v - q.bl.v) * th;
    shape.color[0] = q.bl.color.r;
    shape.color[1] = q.bl.color.g;
    shape.color[2] = q.bl.color.b;
    shape.color[3] = q.bl.color.a;
    if (bands_) {
        ops_.push_back(Op{clips_.back(), false, sampled.source, shape, blend, look});
    } else {
        QuadPainter::paint(target(), clips_.back(), sampled.source, shape, blend, look);
    }
}

void SoftwareRenderer::fillPart(const PixelBox& box) {
    if (bands_) {
        ops_.push_back(Op{box, true, {}, {}, BlendMode::Normal, QuadPainter::Look::Plain});
    } else {
        QuadPainter::fill(target(), box, clear_);
    }
}

void SoftwareRenderer::flushOps() {
    if (ops_.empty()) return;
    // Only the rows of the parts, and as much to paint as they hold.
    int top = frame_.height, bottom = 0;
    int64_t pixels = 0;
    for (const Op& op : ops_) {
        if (op.clip.empty()) continue;
        top = std::min(top, op.clip.y0);
        bottom = std::max(bottom, op.clip.y1);
        if (op.fill) pixels += op.clip.area();
    }
    const QuadPainter::Target t = target();
    bands_->run(top, bottom, pixels, [&](int y0, int y1) {
        const PixelBox band{0, y0, t.width, y1};
        for (const Op& op : ops_) {
            const PixelBox clip = intersect(op.clip, band);
            if (clip.empty()) continue;
            if (op.fill) {
                QuadPainter::fill(t, clip, clear_);
            } else {
                QuadPainter::paint(t, clip, op.source, op.shape, op.blend, op.look);
            }
        }
    });
    ops_.clear();
}

void SoftwareRenderer::endFrame() {
    if (!painting_) return;
    painting_ = false;
    if (bands_) flushOps();
    if (pixelsDropped_) {
        pixelsDropped_ = false;
        Texture::returnFreedMemory();
    }
    if (!capture_) return;
    capture_ = false;
    if (paints_ == Paints::EveryFrame) {
        last_ = frame_;
    } else {
        // Nothing shows this picture: it leaves for the capture rather than being copied.
        last_ = std::move(frame_);
        frame_ = Image();
    }
    unpremultiply(*last_);
}

std::optional<Image> SoftwareRenderer::readFramePixels() {
    auto out = std::move(last_);
    last_.reset();
    return out;
}

}  // namespace engine
