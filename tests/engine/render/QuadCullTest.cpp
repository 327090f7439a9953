// Which quads of a frame can be left out: only those that cannot change its picture.

#include "engine/render/QuadCull.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/AffineTransform.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

// 1080 x 1920 design units shown in a 540 x 960 frame: half a pixel per unit.
const Size kVisible(1080, 1920);
// Design x 300 lands on pixel column 150, so odd design edges fall in the middle of a pixel.
const Size kFrame(540, 960);

// Builds a 4 x 4 picture whose texels are opaque except the first, which takes the given alpha.
// Passing 254 makes the smallest possible departure from opaque.
RefPtr<Texture> texture(uint8_t alpha) {
    Image img(4, 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = 90, img.rgba[i + 1] = 60, img.rgba[i + 2] = 30, img.rgba[i + 3] = 255;
    }
    img.rgba[3] = alpha;  // one texel decides
    return Texture::create(img);
}

// The rectangle is laid out around the origin, turned, then moved to its midpoint, so `degrees`
// spins it about its own centre and leaves its position alone.
Quad quadAt(Rect r, uint8_t alpha = 255, float degrees = 0) {
    AffineTransform toWorld =
        AffineTransform::translation(r.getMidX(), r.getMidY()) * AffineTransform::rotation(degrees);
    return makeQuad(toWorld,
                    Rect(-r.size.width / 2, -r.size.height / 2, r.size.width, r.size.height),
                    Rect(0, 0, 1, 1), Color4B(255, 255, 255, alpha));
}

// Collects draws in paint order, later ones on top, with one quad per draw. Textures and programs
// come in as plain pointers, so each test keeps their RefPtr in a local while the frame is in use.
struct Frame {
    std::vector<QuadCull::Draw> draws;
    std::vector<Quad> quads;
    void add(const Quad& q, const Texture* t = nullptr, BlendMode b = BlendMode::Normal,
             const ShaderProgram* p = nullptr, std::optional<Rect> clip = std::nullopt) {
        // The size is read before the push below, so it is the index the new quad is about to get.
        // Swapping the two lines would point each draw one past its quad.
        draws.push_back({t, b, p, quads.size(), 1, clip});
        quads.push_back(q);
    }
    // Whether the first quad survives.
    bool firstKept() const {
        return QuadCull(kVisible, kFrame).visibleQuads(draws, quads).at(0) != 0;
    }
};

// The quad under test in most cases: design 300..500 x 500..700, which is pixels 150..250 x
// 250..350.
const Rect kUnder(300, 500, 200, 200);
const Rect kScreen(0, 0, 1080, 1920);

}  // namespace

// Each case paints one cover over the same opaque quad. The first three covers hide it; the others
// each break one condition, so a failure names the condition that was missed.
TEST(QuadCullTest, OnlyAnOpaqueUprightCoverDrawnLaterHidesAQuad) {
    auto opaque = texture(255), seeThrough = texture(254);
    auto program = ShaderProgram::createWithSources("void main() {}", "void main() {}");
    ASSERT_NE(program, nullptr);
    // The cover's own pixel bounds, in design units.
    const Rect tight(300, 500, 200, 200);
    struct Case {
        const char* what;
        Quad cover;
        const Texture* texture;
        BlendMode blend;
        const ShaderProgram* program;
        bool kept;
    };
    // The turned cover really does contain the quad: seen along the cover's own axes the quad's
    // corners reach about 128 units from the shared centre, and the cover reaches 200. It is still
    // kept, because only upright covers count. The cover that is 199 wide ends at pixel 249.5
    // while the quad ends at 250, and that half pixel is enough to keep the quad.
    const Case cases[] = {
        {"flat colour over the screen", quadAt(kScreen), nullptr, BlendMode::Normal, nullptr,
         false},
        {"opaque texture", quadAt(kScreen), opaque.get(), BlendMode::Normal, nullptr, false},
        {"exactly its size", quadAt(tight), nullptr, BlendMode::Normal, nullptr, false},
        {"one texel not opaque", quadAt(kScreen), seeThrough.get(), BlendMode::Normal, nullptr,
         true},
        {"a corner at 254", quadAt(kScreen, 254), nullptr, BlendMode::Normal, nullptr, true},
        {"additive", quadAt(kScreen), nullptr, BlendMode::Additive, nullptr, true},
        {"its own program", quadAt(kScreen), nullptr, BlendMode::Normal, program.get(), true},
        {"turned", quadAt(Rect(200, 400, 400, 400), 255, 20), nullptr, BlendMode::Normal, nullptr,
         true},
        {"half a pixel short on the right", quadAt(Rect(300, 500, 199, 200)), nullptr,
         BlendMode::Normal, nullptr, true},
        {"beside it", quadAt(Rect(520, 500, 200, 200)), nullptr, BlendMode::Normal, nullptr, true},
    };
    for (const Case& c : cases) {
        Frame f;
        f.add(quadAt(kUnder), opaque.get());
        f.add(c.cover, c.texture, c.blend, c.program);
        EXPECT_EQ(f.firstKept(), c.kept) << c.what;
    }

    // A cover drawn before the quad hides nothing: the quad paints over it.
    Frame before;
    before.add(quadAt(kScreen));
    before.add(quadAt(kUnder));
    // One entry comes back per quad, in the order added. The screen-sized quad stays as well,
    // since the small one on top covers only part of it.
    EXPECT_EQ(QuadCull(kVisible, kFrame).visibleQuads(before.draws, before.quads),
              (std::vector<uint8_t>{1, 1}));
}

TEST(QuadCullTest, ClipsCutBothTheQuadAndItsCover) {
    // The cover only paints inside its clip: a quad outside that clip still shows.
    Frame clippedCover;
    clippedCover.add(quadAt(kUnder));
    // The clip ends at y 600 but the quad runs from 500 to 700, so its upper-numbered half lies
    // outside what the cover paints.
    clippedCover.add(quadAt(kScreen), nullptr, BlendMode::Normal, nullptr, Rect(0, 0, 1080, 600));
    EXPECT_TRUE(clippedCover.firstKept());

    // The part of a quad its clip cuts away needs no cover.
    Frame clippedQuad;
    // The quad spans 300..1100 x 500..1300, but its clip leaves only 300..500 x 500..700. The
    // cover added next spans 280..520 x 480..720, which holds that remainder though not the whole
    // quad.
    clippedQuad.add(quadAt(Rect(300, 500, 800, 800)), nullptr, BlendMode::Normal, nullptr,
                    Rect(300, 500, 200, 200));
    clippedQuad.add(quadAt(Rect(280, 480, 240, 240)));
    EXPECT_FALSE(clippedQuad.firstKept());
}

// Each frame holds a single quad with nothing over it, so the outcome rests on its own bounds,
// clip, colour and program.
TEST(QuadCullTest, NothingVisibleIsLeftOutOrKept) {
    struct Case {
        const char* what;
        Quad quad;
        const ShaderProgram* program;
        std::optional<Rect> clip;
        bool kept;
    };
    auto program = ShaderProgram::createWithSources("void main() {}", "void main() {}");
    // With all channels zero, normal blending leaves the target as it was, so the quad can go.
    // With its own program it must stay, because a shader need not follow the vertex colour.
    Quad clear = quadAt(kUnder, 0);  // premultiplied: every channel zero
    Quad dark = quadAt(kUnder, 255);
    // Zero colour with full alpha still paints black over what is beneath, so looking at the
    // colour channels without alpha would wrongly drop this quad.
    for (Vertex* v : {&dark.tl, &dark.bl, &dark.tr, &dark.br}) v->color = Color4B(0, 0, 0, 255);
    const Case cases[] = {
        {"on screen", quadAt(kUnder), nullptr, std::nullopt, true},
        {"left of the screen", quadAt(Rect(-300, 500, 200, 200)), nullptr, std::nullopt, false},
        {"above the screen", quadAt(Rect(300, 1921, 200, 200)), nullptr, std::nullopt, false},
        {"straddling the edge", quadAt(Rect(-100, 500, 200, 200)), nullptr, std::nullopt, true},
        {"outside its clip", quadAt(kUnder), nullptr, Rect(600, 0, 400, 400), false},
        {"under an empty clip", quadAt(kUnder), nullptr, Rect(300, 500, 0, 0), false},
        {"fully transparent", clear, nullptr, std::nullopt, false},
        {"fully transparent, own program", clear, program.get(), std::nullopt, true},
        {"opaque black", dark, nullptr, std::nullopt, true},
    };
    for (const Case& c : cases) {
        Frame f;
        f.add(c.quad, nullptr, BlendMode::Normal, c.program, c.clip);
        EXPECT_EQ(f.firstKept(), c.kept) << c.what;
    }
}

namespace {

// w x h, opaque but for the texels listed.
Image withClear(int w, int h, std::initializer_list<std::pair<int, int>> clear) {
    Image img(w, h);
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i + 3] = 255;
    for (auto [x, y] : clear) img.pixel(x, y)[3] = 0;
    return img;
}

// A 64 x 64 picture opaque inside a clear ring `ring` texels wide.
RefPtr<Texture> framed(int ring) {
    Image img(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= ring && y >= ring && x < 64 - ring && y < 64 - ring;
            img.pixel(x, y)[3] = inside ? 255 : 0;
        }
    }
    return Texture::create(img);
}

}  // namespace

// Boxes read as left, top, right, bottom with the last two exclusive. With the corners of a 6 x 4
// picture clear, columns 1 to 4 at full height give 16 texels against 12 for the two full middle
// rows. With a hole at (2, 3) in 8 x 6, the five columns to its right give 30, against 24 for the
// three rows before it.
TEST(QuadCullTest, OpaqueInnerRectangleIsTheLargestFullyOpaqueOne) {
    using B = Image::PixelBox;
    struct Case {
        const char* what;
        Image image;
        B inner;
    };
    const Case cases[] = {
        {"solid", withClear(5, 3, {}), B{0, 0, 5, 3}},
        {"transparent corners", withClear(6, 4, {{0, 0}, {5, 0}, {0, 3}, {5, 3}}), B{1, 0, 5, 4}},
        {"a hole left of centre", withClear(8, 6, {{2, 3}}), B{3, 0, 8, 6}},
        {"all transparent", Image(4, 4), B{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The box is checked on the raw pixels first and then on the texture made from them, so a
        // mismatch shows which of the two went wrong.
        EXPECT_EQ(Image::opaqueInner(c.image.rgba.data(), c.image.width, c.image.height), c.inner);
        auto t = Texture::create(c.image);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->opaqueInner(), c.inner);
    }
}

// A ring of 8 leaves texels 8 up to 56 opaque. On a quad 1000 x 1200 at (200, 200) they map to
// 325..1075 x 350..1250, which contains the first case's 450..750 square but not the second's,
// which starts at 210.
TEST(QuadCullTest, AFramedPictureHidesWhatIsUnderItsInsideAndCutsTheBackdrop) {
    auto frame = framed(8);
    auto backdrop = texture(255);
    // The frame's opaque inside spans design 400..1000 x 400..1200 of its 64-texel quad.
    const Rect frameAt(200, 200, 1000, 1200);
    struct Case {
        const char* what;
        Rect under;
        bool smooth;
        uint8_t keep;
    };
    const Case cases[] = {
        {"inside the opaque part", Rect(450, 450, 300, 300), true, QuadCull::kDrop},
        {"over the clear ring", Rect(210, 210, 300, 300), true, QuadCull::kDraw},
        {"the smooth backdrop", kScreen, true, QuadCull::kCut},
        {"a crisp backdrop", kScreen, false, QuadCull::kDraw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The backdrop texture is shared by the cases, so its filter has to be set anew before
        // each plan. The last two cases differ in nothing else.
        backdrop->setLinearFilter(c.smooth);
        Frame f;
        f.add(quadAt(c.under), backdrop.get());
        f.add(quadAt(frameAt), frame.get());
        const auto plan = QuadCull(kVisible, kFrame).plan(f.draws, f.quads);
        EXPECT_EQ(plan.keep.at(0), c.keep);
        EXPECT_EQ(plan.keep.at(1), QuadCull::kDraw);
        if (c.keep != QuadCull::kCut) continue;
        ASSERT_EQ(plan.cuts.size(), 1u);
        // Taking a rectangle out of the middle of an upright quad leaves four rectangles around
        // it. They sit in `pieces` as a run of `count` quads starting at `first`.
        ASSERT_EQ(plan.cuts[0].count, 4u);
        // Every pixel centre outside the frame's opaque inside is still drawn by exactly one
        // part, sampling the backdrop where the whole quad did; the parts save most of it.
        const Rect hole(200 + 12 * 1000 / 64.f, 200 + 12 * 1200 / 64.f, 40 * 1000 / 64.f,
                        40 * 1200 / 64.f);
        const Quad& whole = f.quads[0];
        // In an upright quad u depends on x alone and v on y alone, so straight interpolation
        // between two corners gives the coordinate the uncut quad would have sampled at that
        // point.
        auto uAt = [&](float x) {
            return whole.tl.u +
                   (x - whole.tl.x) / (whole.tr.x - whole.tl.x) * (whole.tr.u - whole.tl.u);
        };
        auto vAt = [&](float y) {
            return whole.tl.v +
                   (y - whole.tl.y) / (whole.bl.y - whole.tl.y) * (whole.bl.v - whole.tl.v);
        };
        long area = 0;
        std::vector<Rect> parts;
        for (size_t k = 0; k < plan.cuts[0].count; ++k) {
            const Quad& p = plan.pieces[plan.cuts[0].first + k];
            for (const Vertex* v : {&p.tl, &p.bl, &p.tr, &p.br}) {
                EXPECT_NEAR(v->u, uAt(v->x), 1e-6);
                EXPECT_NEAR(v->v, vAt(v->y), 1e-6);
            }
            // Corners may run in either direction along an axis; taking the minimum and maximum
            // keeps width and height positive for the containment test below.
            const float x0 = std::min(p.tl.x, p.tr.x), x1 = std::max(p.tl.x, p.tr.x);
            const float y0 = std::min(p.tl.y, p.bl.y), y1 = std::max(p.tl.y, p.bl.y);
            parts.emplace_back(x0, y0, x1 - x0, y1 - y0);
            area += std::lround((x1 - x0) * (y1 - y0));
        }
        int lost = 0, twice = 0;
        for (int py = 0; py < 960; ++py) {
            for (int px = 0; px < 540; ++px) {
                // Goes from a pixel centre back to design units, two per pixel: column 0 gives x 1
                // and column 539 gives 1079. Centres thus sit on odd units, clear of part edges
                // that lie on pixel boundaries.
                const float x = (px + 0.5f) * 2, y = (py + 0.5f) * 2;
                int drawn = 0;
                for (const Rect& r : parts) drawn += r.containsPoint(Vec2(x, y));
                // The hole is inset 12 texels, 4 more than the clear ring, giving 387.5..1012.5 x
                // 425..1175. A centre between the ring and that inset must still be drawn, while
                // parts reaching into the hole are allowed.
                if (drawn == 0 && !hole.containsPoint(Vec2(x, y))) ++lost;
                if (drawn > 1) ++twice;
            }
        }
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(twice, 0);
        // The hole measures 625 x 750, or 468750 square units, so the cut has to save more than
        // 400000 of them.
        EXPECT_LT(area, 1080L * 1920 - 400000L);
    }
}
