/*
 * Finds a place for every frame on one sheet, widening the sheet only when a narrower one fails.
 * For each width the frames are sorted in three different orders, and each order is laid out one
 * frame at a time on a skyline, the outline of what is already placed. An empty result passes up
 * from the layout to the caller, so a returned sheet holds all the frames. Nothing is kept between
 * calls.
 */
#include "tools/content/AtlasPacker.h"

#include <algorithm>
#include <numeric>

namespace content {

std::optional<AtlasPacker::Result> AtlasPacker::pack(const std::vector<Size>& sizes) {
    // The first width that works is returned, so a wider sheet is not tried even if it would be
    // lower.
    for (int width : {512, 1024, 2048}) {
        if (auto r = packAtWidth(sizes, width)) return r;
    }
    return std::nullopt;
}

// Gives the padded frames' share of a square with side kMaxSide. No layout is done, so the gaps a
// real one leaves are not counted.
double AtlasPacker::fill(const std::vector<Size>& sizes) {
    double area = 0;
    for (const auto& s : sizes)
        area += static_cast<double>(s.width + kPadding) * (s.height + kPadding);
    return area / (static_cast<double>(kMaxSide) * kMaxSide);
}

std::optional<AtlasPacker::Result> AtlasPacker::packAtWidth(const std::vector<Size>& sizes,
                                                            int width) {
    // Tallest first usually packs best; wide frames first or largest first win for some
    // mixes. Keep the lowest sheet of the three.
    std::optional<Result> best;
    for (int rule = 0; rule < 3; ++rule) {
        std::vector<size_t> order(sizes.size());
        std::iota(order.begin(), order.end(), 0);
        // Rule 0 goes by height, rule 1 by width and rule 2 by area, with ties falling back to
        // height and then width. The stable sort keeps equal sizes in input order, so the same
        // input gives the same sheet.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const Size &x = sizes[a], &y = sizes[b];
            if (rule == 1 && x.width != y.width) return x.width > y.width;
            if (rule == 2 && x.width * x.height != y.width * y.height)
                return x.width * x.height > y.width * y.height;
            if (x.height != y.height) return x.height > y.height;
            return x.width > y.width;
        });
        auto r = packInOrder(sizes, order, width);
        if (r && (!best || r->height < best->height)) best = r;
    }
    return best;
}

std::optional<AtlasPacker::Result> AtlasPacker::packInOrder(const std::vector<Size>& sizes,
                                                            const std::vector<size_t>& order,
                                                            int width) {
    // The skyline: the lowest free y over each run of columns, left to right.
    struct Segment {
        int x, y, width;
    };
    // The segments always cover 0..width without gaps or overlaps, and the search and the rebuild
    // below both rely on that.
    std::vector<Segment> sky{{0, 0, width}};
    Result result;
    result.placements.resize(sizes.size());
    int used = 0;
    for (size_t i : order) {
        // The cell includes padding on its left and top, which is why the frame itself is placed
        // kPadding further in.
        const int w = sizes[i].width + kPadding, h = sizes[i].height + kPadding;
        // This start value lies beyond the limit, so a frame wider than the sheet finds no segment
        // and fails the height test below.
        int bestY = kMaxSide + 1, bestX = 0;
        size_t bestSeg = 0;
        for (size_t s = 0; s < sky.size(); ++s) {
            if (sky[s].x + w > width) break;
            // The frame rests on the highest segment it spans.
            int y = 0, spanned = 0;
            for (size_t t = s; t < sky.size() && spanned < w; ++t) {
                y = std::max(y, sky[t].y);
                spanned += sky[t].width;
            }
            // The strict comparison keeps the leftmost of equally low places.
            if (y < bestY) {
                bestY = y;
                bestX = sky[s].x;
                bestSeg = s;
            }
        }
        if (bestY + h + kPadding > kMaxSide) return std::nullopt;
        // Indexed by the caller's order, not the sorted one, so placements[i] belongs to sizes[i].
        result.placements[i] = Placement{bestX + kPadding, bestY + kPadding};
        used = std::max(used, bestY + h + kPadding);
        // Raise the skyline under the new frame.
        Segment raised{bestX, bestY + h, w};
        std::vector<Segment> next(sky.begin(), sky.begin() + static_cast<long>(bestSeg));
        next.push_back(raised);
        // Segments fully under the new cell are dropped, and one that sticks out keeps its right
        // part. On an empty sheet 512 wide, a cell 100 wide leaves the raised piece 0..100 and the
        // rest from 100, 412 wide.
        for (size_t t = bestSeg; t < sky.size(); ++t) {
            int end = sky[t].x + sky[t].width;
            if (end <= bestX + w) continue;
            int from = std::max(sky[t].x, bestX + w);
            next.push_back(Segment{from, sky[t].y, end - from});
        }
        // Merge neighbours of one height so that wide frames find room.
        sky.clear();
        for (const auto& seg : next) {
            if (!sky.empty() && sky.back().y == seg.y)
                sky.back().width += seg.width;
            else
                sky.push_back(seg);
        }
    }
    result.width = width;
    // Rounds the height up to a multiple of four, so 53 becomes 56 and 52 stays. With no frames
    // the height is 4, not 0.
    result.height = std::max(4, (used + 3) / 4 * 4);
    return result;
}

}  // namespace content
