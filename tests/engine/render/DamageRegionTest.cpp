/*
 * Checks how a region gathers boxes inside a 540 x 960 frame. One test adds boxes step by step to
 * a single region, so each expectation rests on the adds before it; the other fills fresh regions
 * with random boxes and checks that the few kept still hold them.
 */
#include "engine/render/DamageRegion.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace engine;

namespace {

constexpr PixelBox kFrame{0, 0, 540, 960};

TEST(DamageRegion, BoxesStayInsideTheFrameAndNearOnesMerge) {
    DamageRegion r(kFrame);
    r.add(PixelBox{});                 // empty: nothing
    r.add(PixelBox{600, 0, 700, 10});  // outside: nothing
    EXPECT_TRUE(r.empty());
    r.add(PixelBox{-20, -20, 10, 10});  // cut to the frame
    ASSERT_EQ(r.boxes().size(), 1u);
    EXPECT_EQ(r.boxes()[0], (PixelBox{0, 0, 10, 10}));
    r.add(PixelBox{10, 0, 20, 10});  // side by side: one box
    ASSERT_EQ(r.boxes().size(), 1u);
    EXPECT_EQ(r.boxes()[0], (PixelBox{0, 0, 20, 10}));
    r.add(PixelBox{5, 2, 8, 4});  // already held
    EXPECT_EQ(r.boxes().size(), 1u);
    r.add(PixelBox{400, 800, 420, 820});  // far off: a box of its own
    EXPECT_EQ(r.boxes().size(), 2u);
    // The merged pair is 20 x 10 and the far box 20 x 20; the box already held adds nothing.
    EXPECT_EQ(r.area(), 200 + 400);
}

TEST(DamageRegion, ManyScatteredBoxesBecomeAFewThatHoldEveryOne) {
    std::mt19937 random(7);
    // The ranges pass the frame's edges, so a box starting at x 550 is empty once cut.
    std::uniform_int_distribution<int> x(-30, 560), y(-30, 980), side(1, 40);
    for (int round = 0; round < 50; ++round) {
        DamageRegion r(kFrame);
        std::vector<PixelBox> added;
        for (int i = 0; i < 60; ++i) {
            const int x0 = x(random), y0 = y(random);
            const PixelBox b{x0, y0, x0 + side(random), y0 + side(random)};
            r.add(b);
            added.push_back(intersect(b, kFrame));
        }
        ASSERT_LE(r.boxes().size(), DamageRegion::kMaxBoxes);
        for (const PixelBox& b : r.boxes()) EXPECT_TRUE(kFrame.contains(b));
        for (const PixelBox& a : added) {
            if (a.empty()) continue;
            bool held = false;
            // A single kept box must hold the added one; two covering it together do not count.
            for (const PixelBox& b : r.boxes()) held = held || b.contains(a);
            EXPECT_TRUE(held) << "a box added was lost in round " << round;
        }
    }
}

}  // namespace
