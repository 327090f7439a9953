/*
 * Records a frame's draws and clips instead of drawing them, and decides in endFrame how much of
 * the frame the target renderer has to redo. The calls between beginFrame and endFrame fill
 * current_, which is then compared with shown_, the last frame replayed. An identical frame is
 * skipped unless a redraw was asked for; otherwise the changed quads are gathered into a
 * DamageRegion, and replay sends either those boxes or the whole frame to target_. After a replay
 * the two frames swap places.
 */
#include "engine/render/FrameRecorder.h"

#include <algorithm>
#include <cmath>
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

// A texture or program can change while staying the same object, so its content serial or uniforms
// version, taken when the draw was recorded, is compared as well.
bool FrameRecorder::Command::operator==(const Command& o) const {
    return op == o.op && blend == o.blend && texture == o.texture && pixels == o.pixels &&
           program == o.program && uniforms == o.uniforms && first == o.first && count == o.count &&
           clip.origin == o.clip.origin && clip.size == o.clip.size;
}

// Comparing bytes is stricter than comparing numbers: 0.0 and -0.0 count as different, which costs
// a redraw but never hides a change. The empty test keeps memcmp from being given null pointers.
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
    // Taken before the quads are appended, so it is the index of this draw's first one: after a
    // draw of 3 quads, the next draw starts at 3.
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
    // A skipped frame never reaches the target, so the flag makes endFrame replay even an
    // unchanged one.
    pixelsRequested_ = true;
    target_.requestPixels();
}

void FrameRecorder::endFrame() {
    lastDrawn_ = invalid_ || pixelsRequested_ || !haveShown_ || !current_.sameAs(shown_);
    // Redrawing only parts relies on the target still holding the previous picture, with the same
    // clear colour and sizes. A pixel request alone does not force a whole frame: if nothing
    // changed, the region is empty and replay begins and ends a partial frame with no passes.
    const bool whole = drawWhole_ || invalid_ || !haveShown_ || !target_.keepsPicture() ||
                       !sameColor(current_.clear, shown_.clear) ||
                       current_.visible != shown_.visible || current_.pixels != shown_.pixels;
    invalid_ = false;
    pixelsRequested_ = false;
    if (!lastDrawn_) {
        ++framesSkipped_;
        return;
    }
    const std::vector<QuadCull::Draw> draws = drawsOf(current_);
    if (whole) {
        // The empty reach is fine here, as replay reads it only when there are parts.
        replay(current_, draws, nullptr, {});
    } else {
        const DamageRegion parts = findChanges(shown_, current_);
        const std::vector<PixelBox> reach = reachOf(current_, draws);
        const bool inParts = cheaperInParts(parts, reach);
        replay(current_, draws, inParts ? &parts : nullptr, reach);
    }
    ++framesDrawn_;
    // The replayed frame becomes the one to compare with next. When a frame is skipped, shown_
    // stays as it is and beginFrame clears current_.
    std::swap(current_, shown_);
    haveShown_ = true;
}

std::vector<QuadCull::Draw> FrameRecorder::drawsOf(const Frame& frame) {
    std::vector<QuadCull::Draw> draws;
    draws.reserve(frame.commands.size());
    // The clip in force at each draw, intersected as the renderers intersect them.
    std::vector<Rect> clips;
    // Yields one entry per Draw command, in order; findChanges counts on this to pair draws with
    // commands by index. Each clip on the stack is already cut by those below it, so the top one
    // is enough.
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
                    // Clips that do not meet give an empty rectangle, not a negative one: x from 0
                    // to 10 against 20 to 30 gives x0 = 20, x1 = 10 and width 0.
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
    return draws;
}

namespace {

bool sameClip(const std::optional<Rect>& a, const std::optional<Rect>& b) {
    // No clip at all differs from an empty clip: the first hides nothing, the second everything.
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->origin == b->origin && a->size == b->size);
}

}  // namespace

DamageRegion FrameRecorder::findChanges(const Frame& shown, const Frame& next) {
    // One geometry serves both frames, because endFrame comes here only when their visible and
    // pixel sizes are equal.
    const QuadCull geometry(next.visible, next.pixels);
    const int w = std::max(0, static_cast<int>(std::lround(next.pixels.width)));
    const int h = std::max(0, static_cast<int>(std::lround(next.pixels.height)));
    DamageRegion parts(PixelBox{0, 0, w, h});

    // A frame's quads in drawing order, each with what it is drawn with.
    struct DrawnQuads {
        std::vector<QuadCull::Draw> draws;
        std::vector<const Command*> commands;  // per draw: its command (pixels, uniforms)
        std::vector<uint32_t> drawOf;          // per quad: its draw
    };
    auto gather = [](const Frame& f) {
        DrawnQuads d;
        d.draws = drawsOf(f);
        d.drawOf.assign(f.quads.size(), 0);
        size_t k = 0;
        for (const Command& c : f.commands) {
            if (c.op != Op::Draw) continue;
            d.commands.push_back(&c);
            for (size_t i = c.first; i < c.first + c.count && i < f.quads.size(); ++i) {
                d.drawOf[i] = static_cast<uint32_t>(k);
            }
            ++k;
        }
        return d;
    };
    const DrawnQuads a = gather(shown), b = gather(next);
    auto same = [&](size_t i, size_t j) {
        const QuadCull::Draw& da = a.draws[a.drawOf[i]];
        const QuadCull::Draw& db = b.draws[b.drawOf[j]];
        const Command* ca = a.commands[a.drawOf[i]];
        const Command* cb = b.commands[b.drawOf[j]];
        // Quads are matched by what they are drawn with, not by which command holds them, so
        // splitting one batch into two marks nothing as changed.
        return da.texture == db.texture && ca->pixels == cb->pixels && da.blend == db.blend &&
               da.program == db.program && ca->uniforms == cb->uniforms &&
               sameClip(da.clip, db.clip) &&
               std::memcmp(&shown.quads[i], &next.quads[j], sizeof(Quad)) == 0;
    };
    auto reachOld = [&](size_t i) {
        return geometry.reach(shown.quads[i], a.draws[a.drawOf[i]].clip);
    };
    auto reachNew = [&](size_t j) {
        return geometry.reach(next.quads[j], b.draws[b.drawOf[j]].clip);
    };

    const size_t n = shown.quads.size(), m = next.quads.size();
    // Equal quads are stripped from both ends, so an insertion does not mark everything after it.
    // From A B C D to A X B C D, head is 1 and tail is 3, and only X is added. The tail stops
    // where the head ended, so no quad is matched twice.
    size_t head = 0;
    while (head < n && head < m && same(head, head)) ++head;
    size_t tail = 0;
    while (tail < n - head && tail < m - head && same(n - 1 - tail, m - 1 - tail)) ++tail;
    if (n == m) {
        for (size_t i = head; i < n - tail; ++i) {
            if (same(i, i)) continue;
            // The old place has to be repainted to uncover what was behind the quad, the new one
            // to show it.
            parts.add(reachOld(i));
            parts.add(reachNew(i));
        }
    } else {
        // With different counts the middle quads cannot be paired by index, so all of them count,
        // old and new.
        for (size_t i = head; i < n - tail; ++i) parts.add(reachOld(i));
        for (size_t j = head; j < m - tail; ++j) parts.add(reachNew(j));
    }
    return parts;
}

std::vector<PixelBox> FrameRecorder::reachOf(const Frame& frame,
                                             const std::vector<QuadCull::Draw>& draws) {
    const QuadCull geometry(frame.visible, frame.pixels);
    std::vector<PixelBox> reach(frame.quads.size());
    for (const QuadCull::Draw& d : draws) {
        for (size_t i = d.first; i < d.first + d.count && i < frame.quads.size(); ++i) {
            reach[i] = geometry.reach(frame.quads[i], d.clip);
        }
    }
    return reach;
}

bool FrameRecorder::cheaperInParts(const DamageRegion& parts, const std::vector<PixelBox>& reach) {
    // The pixels each way paints, a clear included, and what each pass costs besides.
    long whole = parts.frame().area() + DamageRegion::kPassPixels, inParts = 0;
    for (const PixelBox& box : parts.boxes()) inParts += box.area() + DamageRegion::kPassPixels;
    for (const PixelBox& r : reach) {
        whole += intersect(r, parts.frame()).area();
        for (const PixelBox& box : parts.boxes()) inParts += intersect(r, box).area();
    }
    // For a 1000 x 1000 frame with one quad covering it and one changed box of 100 x 100, the
    // whole costs 1000000 + 4096 + 1000000 and the part 10000 + 4096 + 10000, so the part wins. A
    // tie goes to the whole frame.
    return inParts < whole;
}

void FrameRecorder::replay(const Frame& frame, const std::vector<QuadCull::Draw>& draws,
                           const DamageRegion* parts, const std::vector<PixelBox>& reach) {
    const QuadCull cull(frame.visible, frame.pixels);
    const QuadCull::Plan plan = cull.plan(draws, frame.quads);
    const std::vector<uint8_t>& keep = plan.keep;
    lastCulled_ = 0;
    lastParts_.clear();
    if (parts) {
        lastParts_ = parts->boxes();
        target_.beginPartialFrame(frame.clear, frame.visible, frame.pixels);
    } else {
        const int w = std::max(0, static_cast<int>(std::lround(frame.pixels.width)));
        const int h = std::max(0, static_cast<int>(std::lround(frame.pixels.height)));
        lastParts_.push_back(PixelBox{0, 0, w, h});
        target_.beginFrame(frame.clear, frame.visible, frame.pixels);
    }
    const size_t passes = parts ? parts->boxes().size() : 1;
    for (size_t pass = 0; pass < passes; ++pass) {
        const PixelBox* part = parts ? &parts->boxes()[pass] : nullptr;
        if (part) target_.redrawOnly(*part);
        // A quad is drawn when it shows and (in a part) reaches into the part.
        auto drawn = [&](size_t i) {
            return keep[i] != QuadCull::kDrop && (!part || part->intersects(reach[i]));
        };
        // Each pass walks the quads from the start, so the search through the cuts starts again
        // too. It only moves forward, which needs plan.cuts to be in quad order, and it steps over
        // cuts of quads that this part does not reach.
        size_t nextCut = 0;
        for (const Command& c : frame.commands) {
            switch (c.op) {
                case Op::Draw:
                    // Runs of kept quads go on as one submission each, so batching stays as it
                    // was.
                    for (size_t i = c.first, end = c.first + c.count; i < end;) {
                        if (!drawn(i)) {
                            // Counted in the first pass only, so a dropped quad is not counted
                            // once per part. Quads that merely miss the part are left out.
                            if (pass == 0 && keep[i] == QuadCull::kDrop) ++lastCulled_;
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
                        // The run ends at the first quad that is dropped, cut or outside the part:
                        // draw, draw, drop, draw becomes one submission of two quads and one of
                        // one.
                        size_t j = i;
                        while (j < end && keep[j] == QuadCull::kDraw && drawn(j)) ++j;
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
    }
    target_.endFrame();
}

}  // namespace engine
