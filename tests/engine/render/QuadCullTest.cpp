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
const Size kFrame(540, 960);

RefPtr<Texture> texture(uint8_t alpha) {
    Image img(4, 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = 90, img.rgba[i + 1] = 60, img.rgba[i + 2] = 30, img.rgba[i + 3] = 255;
    }
    img.rgba[3] = alpha;  // one texel decides
    return Texture::create(img);
}

Quad quadAt(Rect r, uint8_t alpha = 255, float degrees = 0) {
    AffineTransform toWorld =
        AffineTransform::translation(r.getMidX(), r.getMidY()) * AffineTransform::rotation(degrees);
    return makeQuad(toWorld,
                    Rect(-r.size.width / 2, -r.size.height / 2, r.size.width, r.size.height),
                    Rect(0, 0, 1, 1), Color4B(255, 255, 255, alpha));
}

struct Frame {
    std::vector<QuadCull::Draw> draws;
    std::vector<Quad> quads;
    void add(const Quad& q, const Texture* t = nullptr, BlendMode b = BlendMode::Normal,
             const ShaderProgram* p = nullptr, std::optional<Rect> clip = std::nullopt) {
        draws.push_back({t, b, p, quads.size(), 1, clip});
        quads.push_back(q);
    }
    // Whether the first quad survives.
    bool firstKept() const {
        return QuadCull(kVisible, kFrame).visibleQuads(draws, quads).at(0) != 0;
    }
};

const Rect kUnder(300, 500, 200, 200);
const Rect kScreen(0, 0, 1080, 1920);

}  // namespace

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
    EXPECT_EQ(QuadCull(kVisible, kFrame).visibleQuads(before.draws, before.quads),
              (std::vector<uint8_t>{1, 1}));
}

TEST(QuadCullTest, ClipsCutBothTheQuadAndItsCover) {
    // The cover only paints inside its clip: a quad outside that clip still shows.
    Frame clippedCover;
    clippedCover.add(quadAt(kUnder));
    clippedCover.add(quadAt(kScreen), nullptr, BlendMode::Normal, nullptr, Rect(0, 0, 1080, 600));
    EXPECT_TRUE(clippedCover.firstKept());

    // The part of a quad its clip cuts away needs no cover.
    Frame clippedQuad;
    clippedQuad.add(quadAt(Rect(300, 500, 800, 800)), nullptr, BlendMode::Normal, nullptr,
                    Rect(300, 500, 200, 200));
    clippedQuad.add(quadAt(Rect(280, 480, 240, 240)));
    EXPECT_FALSE(clippedQuad.firstKept());
}

TEST(QuadCullTest, NothingVisibleIsLeftOutOrKept) {
    struct Case {
        const char* what;
        Quad quad;
        const ShaderProgram* program;
        std::optional<Rect> clip;
        bool kept;
    };
    auto program = ShaderProgram::createWithSources("void main() {}", "void main() {}");
    Quad clear = quadAt(kUnder, 0);  // premultiplied: every channel zero
    Quad dark = quadAt(kUnder, 255);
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
