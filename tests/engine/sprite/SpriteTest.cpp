/*
 * Checks how sprites get their picture and what quads they draw, from atlas lookup through texture
 * sharing to nine-slice panels. Tests write small pictures and JSON atlases into a temporary
 * folder on the search path, load them through the shared caches, and compare positions, texture
 * coordinates and colours with values worked out by hand. Drawing is observed by running one frame
 * and reading the quads from a recording renderer.
 */
#include "engine/sprite/Sprite.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/TextureCache.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/HeadlessAppTest.h"
#include "tests/support/RecordingRenderer.h"

using namespace engine;

namespace {

// Supplies the temporary files and the recorder that the sprite tests share.
class SpriteTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        // Added at the front, so a test's file wins over one of the same name in another search
        // path.
        FileUtils::getInstance()->addSearchPath(tempDir(), true);
        director().setRenderer(&recorder);
    }

    // A picture with a distinct colour per 8 x 8 cell, saved into the search path.
    void writePicture(const std::string& name, int w, int h) {
        Image img(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t* p = img.pixel(x, y);
                // Red rises by 4 per column and green by 4 per row, so a width of 64 ends at 252
                // and still fits a byte.
                p[0] = static_cast<uint8_t>(x * 4);
                p[1] = static_cast<uint8_t>(y * 4);
                p[2] = 200;
                p[3] = 255;
            }
        }
        ASSERT_TRUE(img.savePng(tempDir() + "/" + name));
    }

    void writeText(const std::string& name, const std::string& text) {
        std::ofstream(tempDir() + "/" + name) << text;
    }

    // Runs a frame before reading, so property changes made just before the call show in the
    // result.
    std::vector<Quad> drawnQuads() {
        advanceFrames(1);
        return recorder.allQuads();
    }

    testsupport::RecordingRenderer recorder;
};

TEST_F(SpriteTest, AtlasFramesAreFoundByNameAndBadEntriesAreSkipped) {
    writePicture("sheet.png", 64, 32);
    // Good and bad entries are mixed, and loading must still succeed. The last one starts at x 60
    // in a picture 64 wide, so its width of 30 is cut to 4, while its height of 30 fits within 32.
    writeText("sheet.plist", R"({"atlas": 1, "texture": "sheet.png", "frames": {
        "item1.png": [0, 0, 32, 32],
        "item2.png": [32, 0, 32, 32],
        "broken.png": [0, 0, "wide", 4],
        "empty.png": [0, 0, 0, 10],
        "outside.png": [60, 0, 30, 30]}})");
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
    EXPECT_TRUE(cache->hasSpriteFrame("item2.png"));
    EXPECT_FALSE(cache->hasSpriteFrame("broken.png"));
    EXPECT_FALSE(cache->hasSpriteFrame("empty.png"));
    // A frame reaching past the picture is cut to it.
    EXPECT_EQ(cache->getSpriteFrameByName("outside.png")->getRect(), Rect(60, 0, 4, 30));

    auto s = Sprite::createWithSpriteFrameName("item2.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(32, 32));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
    // A failed change must leave the current frame in place, which the next check confirms.
    EXPECT_FALSE(s->setSpriteFrame("nope.png"));
    EXPECT_EQ(s->getSpriteFrame(), cache->getSpriteFrameByName("item2.png"));

    for (const char* bad : {"", "{", "[]", R"({"texture": 5, "frames": {}})",
                            R"({"texture": "missing.png", "frames": {}})",
                            R"({"texture": "../sheet.png", "frames": {}})"}) {
        writeText("bad.plist", bad);
        EXPECT_FALSE(cache->addSpriteFramesWithFile("bad.plist")) << bad;
    }
    EXPECT_FALSE(cache->addSpriteFramesWithFile("absent.plist"));
}

TEST_F(SpriteTest, SpriteQuadCoversItsFrameWithFlipsAndTint) {
    writePicture("sheet.png", 64, 32);
    writeText("sheet.plist", R"({"atlas": 1, "texture": "sheet.png",
                                 "frames": {"right.png": [32, 0, 32, 32]}})");
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    auto s = Sprite::createWithSpriteFrameName("right.png");
    s->setPosition(100, 200);
    s->setColor(Color3B(255, 0, 0));
    s->setOpacity(128);
    scene().addChild(s);

    auto q = drawnQuads();
    ASSERT_EQ(q.size(), 1u);
    // Half of 32 on either side of (100, 200) gives 84 to 116 across and 184 to 216 up.
    EXPECT_FLOAT_EQ(q[0].bl.x, 84);  // centred on its position
    EXPECT_FLOAT_EQ(q[0].bl.y, 184);
    EXPECT_FLOAT_EQ(q[0].tr.x, 116);
    EXPECT_FLOAT_EQ(q[0].tl.u, 0.5f);  // the right half of the sheet
    EXPECT_FLOAT_EQ(q[0].tr.u, 1.0f);
    // The red of 255 is multiplied by the opacity, 255 * 128 / 255 = 128, and the alpha itself
    // stays 128.
    EXPECT_EQ(q[0].tl.color, Color4B(128, 0, 0, 128));  // premultiplied

    s->setFlippedX(true);
    s->setFlippedY(true);
    q = drawnQuads();
    // Flipping exchanges the texture coordinates between corners: the top-left corner now shows
    // the texel that was at the bottom right.
    EXPECT_FLOAT_EQ(q[0].tl.u, 1.0f);
    EXPECT_FLOAT_EQ(q[0].tl.v, 1.0f);
    EXPECT_FLOAT_EQ(q[0].br.u, 0.5f);
    EXPECT_FLOAT_EQ(q[0].br.v, 0.0f);
}

TEST_F(SpriteTest, PictureFilesShareOneTextureUntilUnused) {
    writePicture("logo.png", 20, 10);
    auto* tc = TextureCache::getInstance();
    {
        auto a = Sprite::create("logo.png");
        auto b = Sprite::create("logo.png");
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->getTexture(), b->getTexture());
        EXPECT_EQ(a->getContentSize(), Size(20, 10));
        EXPECT_EQ(tc->removeUnusedTextures(), 0u);  // still shown
    }
    // The sprites ended with the block above, so nothing uses the texture now. Removing exactly
    // one also shows that the two loads made a single texture.
    EXPECT_EQ(tc->removeUnusedTextures(), 1u);
    EXPECT_EQ(tc->getTextureCount(), 0u);

    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    // The file exists but cannot be decoded, which is a different failure from a missing one.
    writeText("fake.png", "not a png at all");
    EXPECT_EQ(Sprite::create("fake.png"), nullptr);
}

TEST_F(SpriteTest, NineSliceKeepsItsCornersAtAnySize) {
    auto texture = Texture::create(Image(30, 30));
    struct Case {
        Size preferred;
        float corner;  // expected drawn corner size
    };
    // The centre rectangle leaves 10-pixel corners in the 30 x 30 frame. At 12 x 12 two corners
    // would need 20, so they shrink to half the side, 6.
    for (const Case& c : {Case{{300, 100}, 10}, Case{{30, 30}, 10}, Case{{12, 12}, 6}}) {
        auto panel =
            Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(texture), Rect(10, 10, 10, 10));
        // With the anchor at the bottom-left corner, quad coordinates equal distances from the
        // panel's own corner.
        panel->setAnchorPoint(Vec2());
        panel->setPreferredSize(c.preferred);
        scene().addChild(panel);
        auto q = drawnQuads();
        // Removed before the checks, so the next case draws only its own panel.
        scene().removeChild(panel.get());
        // Only the four corners are required, as a panel with no room between them may have no
        // other quads.
        ASSERT_GE(q.size(), 4u);
        // The first quad is the top-left corner, the last the bottom-right one.
        const Quad& tl = q.front();
        const Quad& br = q.back();
        EXPECT_FLOAT_EQ(tl.tr.x - tl.tl.x, c.corner) << c.preferred.width;
        EXPECT_FLOAT_EQ(tl.tl.y - tl.bl.y, c.corner);
        EXPECT_FLOAT_EQ(br.br.x - br.bl.x, c.corner);
        EXPECT_FLOAT_EQ(tl.tl.y, c.preferred.height);
        EXPECT_FLOAT_EQ(br.br.x, c.preferred.width);
        // Corner texels are the frame's corner thirds.
        EXPECT_FLOAT_EQ(tl.tr.u, 1.0f / 3);
        // The right-hand corner starts at 20 of 30 texels. This holds for the smallest panel too,
        // so its corners are squeezed and not cropped.
        EXPECT_FLOAT_EQ(br.bl.u, 2.0f / 3);
    }
}

}  // namespace
