#include "engine/render/DamageRegion.h"

#include <limits>

namespace engine {

namespace {

// Pixels drawn as one box beyond what the two would draw apart (overlap drawn twice).
long extraOf(const PixelBox& a, const PixelBox& b) {
    return unite(a, b).area() - a.area() - b.area();
}

}  // namespace

void DamageRegion::add(const PixelBox& box) {
    const PixelBox b = intersect(box, frame_);
    if (b.empty()) return;
    absorb(b);
    while (boxes_.size() > kMaxBoxes) {
        // The pair whose union costs the fewest extra pixels becomes one.
        size_t bi = 0, bj = 1;
        long best = std::numeric_limits<long>::max();
        for (size_t i = 0; i < boxes_.size(); ++i) {
            for (size_t j = i + 1; j < boxes_.size(); ++j) {
                const long extra = extraOf(boxes_[i], boxes_[j]);
                if (extra < best) {
                    best = extra;
                    bi = i;
                    bj = j;
                }
            }
        }
        const PixelBox merged = unite(boxes_[bi], boxes_[bj]);
        boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(bj));
        boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(bi));
        absorb(merged);
    }
}

void DamageRegion::absorb(PixelBox box) {
    // A box already held adds nothing; a merged one may now be worth merging with others.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < boxes_.size(); ++i) {
            if (boxes_[i].contains(box)) return;
            if (extraOf(boxes_[i], box) <= DamageRegion::kPassPixels) {
                box = unite(box, boxes_[i]);
                boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(i));
                grew = true;
                break;
            }
        }
    }
    boxes_.push_back(box);
}

long DamageRegion::area() const {
    long sum = 0;
    for (const PixelBox& b : boxes_) sum += b.area();
    return sum;
}

}  // namespace engine
