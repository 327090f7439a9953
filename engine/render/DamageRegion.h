#pragma once
// DamageRegion: the part of a frame that changes from the last one, as a few pixel boxes.
//
// Boxes are kept inside the frame and merged as they come: a box joins one already there when
// their union draws hardly more pixels than the two apart, and when there would be more than
// kMaxBoxes, the two whose union adds the fewest pixels become one. Each box costs the renderer
// one more pass over the frame's quads, so a few boxes around the things that move (a sprite
// bobbing here, a counter there) beat both one box spanning the screen between them and many
// small ones. Boxes may overlap: a pass redraws its whole box, so an overlap is drawn twice but
// ends the same.

#include <vector>

#include "engine/render/PixelBox.h"

namespace engine {

class DamageRegion {
public:
    static constexpr size_t kMaxBoxes = 32;
    // What one more pass over a frame's quads costs a renderer, counted in pixels drawn.
    static constexpr long kPassPixels = 4096;

    explicit DamageRegion(PixelBox frame) : frame_(frame) {}

    void add(const PixelBox& box);
    void addWholeFrame() { add(frame_); }

    bool empty() const { return boxes_.empty(); }
    // Boxes inside the frame, at most kMaxBoxes.
    const std::vector<PixelBox>& boxes() const { return boxes_; }
    // Pixels in the boxes (an overlap counted twice, as drawn).
    long area() const;
    const PixelBox& frame() const { return frame_; }

private:
    void absorb(PixelBox box);

    PixelBox frame_;
    std::vector<PixelBox> boxes_;
};

}  // namespace engine
