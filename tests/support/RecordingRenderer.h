/*
 * Draws nothing and instead copies what each drawQuads call receives, in call order, until the
 * next beginFrame clears it.
 */
#pragma once
// RecordingRenderer: keeps every quad of the last frame, for tests that check what was drawn.

#include <vector>

#include "engine/render/Renderer.h"

namespace testsupport {

class RecordingRenderer : public engine::Renderer {
public:
    // The quads are copies, but texture and program are borrowed pointers and must not be followed
    // once their owners have gone.
    struct Submission {
        const engine::Texture* texture;
        engine::BlendMode blend;
        const engine::ShaderProgram* program;
        std::vector<engine::Quad> quads;
    };

    void beginFrame(engine::Color4F, engine::Size, engine::Size) override {
        resetCounts();
        submissions.clear();
        clipDepth = 0;
    }
    void drawQuads(const engine::Texture* t, const engine::Quad* q, size_t n, engine::BlendMode b,
                   const engine::ShaderProgram* p) override {
        countSubmission(t, n, b, p);
        submissions.push_back({t, b, p, std::vector<engine::Quad>(q, q + n)});
    }
    void pushClip(const engine::Rect&) override { ++clipDepth; }
    void popClip() override { --clipDepth; }
    void endFrame() override {}

    std::vector<engine::Quad> allQuads() const {
        std::vector<engine::Quad> out;
        for (auto& s : submissions) out.insert(out.end(), s.quads.begin(), s.quads.end());
        return out;
    }

    std::vector<Submission> submissions;
    // Pushes minus pops since beginFrame: 0 after a balanced frame, below 0 when pops outnumber
    // pushes.
    int clipDepth = 0;
};

}  // namespace testsupport
