#include "engine/render/FrameRecorder.h"

#include <cstring>
#include <utility>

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

void FrameRecorder::replay(const Frame& frame) {
    target_.beginFrame(frame.clear, frame.visible, frame.pixels);
    for (const Command& c : frame.commands) {
        switch (c.op) {
            case Op::Draw:
                target_.drawQuads(c.texture, &frame.quads[c.first], c.count, c.blend, c.program);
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
