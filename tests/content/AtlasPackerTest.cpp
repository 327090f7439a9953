// The atlas packer: frames never overlap, keep their gap and stay on the sheet; a set that
// cannot fit is refused rather than cut.

#include "tools/content/AtlasPacker.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using content::AtlasPacker;

std::vector<AtlasPacker::Size> repeat(AtlasPacker::Size s, int n) {
    return std::vector<AtlasPacker::Size>(static_cast<size_t>(n), s);
}

// Eight unlike sizes, from nearly sheet-wide strips down to 3 by 3, followed by 120 equal squares:
// 128 frames in all.
std::vector<AtlasPacker::Size> mixed() {
    std::vector<AtlasPacker::Size> v = {{1080, 210}, {1080, 150}, {560, 560}, {700, 150},
                                        {88, 88},    {46, 40},    {600, 76},  {3, 3}};
    for (int i = 0; i < 120; ++i) v.push_back({120, 120});
    return v;
}

// When fits is false, pack must return no result at all.
struct Case {
    const char* name;
    std::vector<AtlasPacker::Size> sizes;
    bool fits;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class AtlasPackerTest : public ::testing::TestWithParam<Case> {};

TEST_P(AtlasPackerTest, PlacesFramesApartOnTheSheetOrRefuses) {
    const Case& c = GetParam();
    auto r = AtlasPacker::pack(c.sizes);
    // A wrong refusal stops here, before the result is dereferenced; an expected one leaves on the
    // next line.
    ASSERT_EQ(r.has_value(), c.fits);
    if (!r) return;
    ASSERT_EQ(r->placements.size(), c.sizes.size());
    EXPECT_LE(r->width, AtlasPacker::kMaxSide);
    EXPECT_LE(r->height, AtlasPacker::kMaxSide);
    const int gap = AtlasPacker::kPadding;
    for (size_t a = 0; a < c.sizes.size(); ++a) {
        // Placements are matched to sizes by index, so the packer must answer in input order
        // however it sorts inside.
        const auto& p = r->placements[a];
        const auto& s = c.sizes[a];
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.x + s.width, r->width);
        EXPECT_LE(p.y + s.height, r->height);
        for (size_t b = a + 1; b < c.sizes.size(); ++b) {
            const auto& q = r->placements[b];
            const auto& t = c.sizes[b];
            // One axis with the full gap is enough. A 120 wide frame at x 0 lets its neighbour
            // start at 120 plus the gap, whatever their heights.
            const bool apart = p.x + s.width + gap <= q.x || q.x + t.width + gap <= p.x ||
                               p.y + s.height + gap <= q.y || q.y + t.height + gap <= p.y;
            ASSERT_TRUE(apart) << "frames " << a << " and " << b << " touch";
        }
    }
}

// Seventeen squares of 500 are one more than a four by four grid. An empty set still counts as
// packed. The last argument turns case names into test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sets, AtlasPackerTest,
    ::testing::Values(Case{"one", {{120, 120}}, true},
                      Case{"stones", repeat({120, 120}, 200), true}, Case{"mixed", mixed(), true},
                      Case{"full_width", {{2044, 100}, {2044, 100}}, true},
                      Case{"too_wide", {{2047, 10}}, false},
                      Case{"too_many", repeat({500, 500}, 17), false}, Case{"empty", {}, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
