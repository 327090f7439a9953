#include "engine/render/FrameRecorder.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/render/QuadCull.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Quads are compared as bytes, so they must have no padding whose bytes could differ.
static_assert(sizeof(Vertex) == 5 * sizeof(float));
static_assert(sizeof(Quad) == 4 * sizeof(Vertex));

bool sameColor(const Color4F& a, const Color4F& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

bool FrameRecorder::Command::operator==(const Command& o) const {
    return op == o.op && blend == o.blend && texture == o.texture && pixels == o.pixels &&
           program == o.program && uniforms == o.uniforms && first == o.first && count == o.count &&
           clip.origin == o.clip.origin && clip.size == o.clip.size;
}

bool FrameRecorder::Frame::sameAs(const Frame& o) const {
    return sameColor(clear, o.clear) && visible == o.visible && pixels == o.pixels &&
           commands == o.commands && quads.size() == o.quads.size() &&
           (quads.empty() ||
            std::memcmp(quads.data(), o.quads.data(), quads.size() * sizeof(Quad)) == 0);
}

void FrameRecorder::beginFrame(Color4F clearColor, Size visible, Size framePixels) {
    resetCounts();
    current_.clear = clearColor;
    current_.visible = visible;
    current_.pixels = framePixels;
    current_.commands.clear();
    current_.quads.clear();
}

void FrameRecorder::drawQuads(const Texture* texture, const Quad* quads, size_t count,
                              BlendMode blend, const ShaderProgram* program) {
    if (count == 0) return;
    countSubmission(texture, count, blend, program);
    Command c;
    c.blend = blend;
    c.texture = texture;
    c.pixels = texture ? texture->getContentSerial() : 0;
    c.program = program;
    c.uniforms = program ? program->getUniformsVersion() : 0;
    c.first = current_.quads.size();
    c.count = count;
    current_.commands.push_back(c);
    current_.quads.insert(current_.quads.end(), quads, quads + count);
}

void FrameRecorder::pushClip(const Rect& worldRect) {
    Command c;
    c.op = Op::PushClip;
    c.clip = worldRect;
    current_.commands.push_back(c);
}

void FrameRecorder::popClip() {
    Command c;
    c.op = Op::PopClip;
    current_.commands.push_back(c);
}

void FrameRecorder::requestPixels() {
    pixelsRequested_ = true;
    target_.requestPixels();
}

void FrameRecorder::endFrame() {
    lastDrawn_ = invalid_ || pixelsRequested_ || !haveShown_ || !current_.sameAs(shown_);
    invalid_ = false;
    pixelsRequested_ = false;
    if (!lastDrawn_) {
        ++framesSkipped_;
        return;
    }
    replay(current_);
    ++framesDrawn_;
    std::swap(current_, shown_);
    haveShown_ = true;
}

QuadCull::Plan FrameRecorder::findVisibleQuads(const Frame& frame) {
    std::vector<QuadCull::Draw> draws;
    draws.reserve(frame.commands.size());
    // The clip in force at each draw, intersected as the renderers intersect them.
    std::vector<Rect> clips;
    for (const Command& c : frame.commands) {
        switch (c.op) {
            case Op::Draw:
                draws.push_back({c.texture, c.blend, c.program, c.first, c.count,
                                 clips.empty() ? std::nullopt : std::optional<Rect>(clips.back())});
                break;
            case Op::PushClip: {
                Rect r(c.clip.origin,
                       Size(std::max(0.0f, c.clip.size.width), std::max(0.0f, c.clip.size.height)));
                if (!clips.empty()) {
                    const Rect& o = clips.back();
                    const float x0 = std::max(o.getMinX(), r.getMinX());
                    const float x1 = std::min(o.getMaxX(), r.getMaxX());
                    const float y0 = std::max(o.getMinY(), r.getMinY());
                    const float y1 = std::min(o.getMaxY(), r.getMaxY());
                    r = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
                }
                clips.push_back(r);
                break;
            }
            case Op::PopClip:
                if (!clips.empty()) clips.pop_back();
                break;
        }
    }
    return QuadCull(frame.visible, frame.pixels).plan(draws, frame.quads);
}

void FrameRecorder::replay(const Frame& frame) {
    const QuadCull::Plan plan = findVisibleQuads(frame);
    const std::vector<uint8_t>& keep = plan.keep;
    size_t nextCut = 0;
    lastCulled_ = 0;
    target_.beginFrame(frame.clear, frame.visible, frame.pixels);
    for (const Command& c : frame.commands) {
        switch (c.op) {
            case Op::Draw:
                // Runs of kept quads go on as one submission each, so batching stays as it was.
                for (size_t i = c.first, end = c.first + c.count; i < end;) {
                    if (keep[i] == QuadCull::kDrop) {
                        ++lastCulled_;
                        ++i;
                        continue;
                    }
                    if (keep[i] == QuadCull::kCut) {
                        while (plan.cuts[nextCut].quad < i) ++nextCut;
                        const QuadCull::Cut& cut = plan.cuts[nextCut];
                        if (cut.count) {
                            target_.drawQuads(c.texture, &plan.pieces[cut.first], cut.count,
                                              c.blend, c.program);
                        }
                        ++i;
                        continue;
                    }
                    size_t j = i;
                    while (j < end && keep[j] == QuadCull::kDraw) ++j;
                    target_.drawQuads(c.texture, &frame.quads[i], j - i, c.blend, c.program);
                    i = j;
                }
                break;
            case Op::PushClip:
                target_.pushClip(c.clip);
                break;
            case Op::PopClip:
                target_.popClip();
                break;
        }
    }
    target_.endFrame();
}

}  // namespace engine
