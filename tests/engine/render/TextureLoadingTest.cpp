// Pictures registered by their header and decoded at first use, damaged ones drawing nothing,
// and the texture cache's purge freeing what nothing shows (headless renderer).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

Image solid(int w, int h, Color4B c) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.pixel(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    return img;
}

std::vector<uint8_t> bytesOf(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

class TextureLoadingTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        FileUtils::getInstance()->addSearchPath(tempDir(), true);
        scene().addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
    }

    std::string pathOf(const std::string& name) const { return tempDir() + "/" + name; }
    void writeBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(pathOf(name), std::ios::binary) << bytes;
        FileUtils::getInstance()->purgeCachedEntries();
    }
    void writePng(const std::string& name, const Image& img) {
        auto bytes = img.encodePng();
        ASSERT_TRUE(bytes);
        writeBytes(name, std::string(bytes->begin(), bytes->end()));
    }

    // A 64 x 32 atlas: a red left half ("left.png") and a green right half ("right.png").
    void writeAtlas() {
        Image sheet = solid(64, 32, Color4B(0, 255, 0, 255));
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                uint8_t* p = sheet.pixel(x, y);
                p[0] = 255, p[1] = 0;
            }
        }
        writePng("sheet.png", sheet);
        writeBytes("sheet.plist", R"({"atlas": 1, "texture": "sheet.png", "frames": {
            "left.png": [0, 0, 32, 32], "right.png": [32, 0, 32, 32]}})");
    }

    // A sprite of the frame, 320 x 320 design units, its centre at (540, 960).
    RefPtr<Sprite> showFrame(const std::string& frame) {
        auto s = Sprite::createWithSpriteFrameName(frame);
        if (!s) return nullptr;
        s->setScale(10);
        s->setPosition(540, 960);
        scene().addChild(s);
        return s;
    }

    Image capture() {
        renderer().requestPixels();
        advanceFrames(1);
        return renderer().readFramePixels().value_or(Image());
    }
    static std::vector<uint8_t> centre(const Image& frame) {
        if (frame.empty()) return {};
        const uint8_t* p = frame.pixel(540, 1920 - 960);
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(TextureLoadingTest, AnAtlasIsReadyBeforeItsPictureIsDecodedAtTheFirstPaint) {
    writeAtlas();
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    SpriteFrame* right = SpriteFrameCache::getInstance()->getSpriteFrameByName("right.png");
    ASSERT_NE(right, nullptr);
    Texture* texture = right->getTexture();
    EXPECT_FALSE(texture->hasPixelsInMemory());
    EXPECT_EQ(texture->getContentSize(), Size(64, 32));
    EXPECT_EQ(right->getUVRect(), Rect(0.5f, 0, 0.5f, 1));

    auto sprite = showFrame("right.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(32, 32));
    advanceFrames(3);  // frames nobody captures paint nothing, so nothing decodes
    EXPECT_FALSE(texture->hasPixelsInMemory());

    // The file as it is at the first paint is what shows: it was not read before.
    Image blue = solid(64, 32, Color4B(0, 0, 255, 255));
    writePng("sheet.png", blue);
    EXPECT_FALSE(texture->isOpaque());  // not known before the decode
    EXPECT_EQ(centre(capture()), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_TRUE(texture->hasPixelsInMemory());
    EXPECT_TRUE(texture->isOpaque());

    // An explicit read after the pixels were let go decodes the file again, premultiplied.
    Image faint = solid(64, 32, Color4B(200, 100, 50, 128));
    writePng("sheet.png", faint);
    ASSERT_TRUE(texture->releasePixels());
    EXPECT_FALSE(texture->hasPixelsInMemory());
    const auto& texels = texture->getPixels();
    ASSERT_EQ(texels.size(), 64u * 32 * 4);
    EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + 4),
              (std::vector<uint8_t>{100, 50, 25, 128}));
    EXPECT_EQ(texels, Texture::create(faint)->getPixels());
    EXPECT_FALSE(texture->isOpaque());
}

TEST_F(TextureLoadingTest, APictureDamagedPastItsHeaderDrawsNothingAndSaysSoOnce) {
    const std::string png = [] {
        auto b = solid(40, 40, Color4B(255, 255, 255, 255)).encodePng();
        return std::string(b->begin(), b->end());
    }();
    const std::string jpeg = [] {
        auto b = solid(40, 40, Color4B(255, 255, 255, 255)).encodeJpeg();
        return std::string(b->begin(), b->end());
    }();
    struct Case {
        const char* what;
        std::string atRegistration, atDraw;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"PNG cut short", png.substr(0, png.size() / 2), "", "missing or damaged"},
        {"PNG data overwritten", png.substr(0, 40) + std::string(png.size() - 40, 'x'), "",
         "missing or damaged"},
        {"JPEG cut short", jpeg.substr(0, jpeg.size() / 3), "", "missing or damaged"},
        {"gone before the draw", png, "-", "missing or damaged"},
        {"another size by the draw", png,
         [] {
             auto b = solid(20, 40, Color4B(255, 255, 255, 255)).encodePng();
             return std::string(b->begin(), b->end());
         }(),
         "is now 20 x 40"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "broken" + std::to_string(n++) + ".png";
        writeBytes(name, c.atRegistration);
        auto sprite = Sprite::create(name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(40, 40));  // from the header
        sprite->setScale(10);
        sprite->setPosition(540, 960);
        scene().addChild(sprite);
        if (c.atDraw == "-") {
            std::remove(pathOf(name).c_str());
        } else if (!c.atDraw.empty()) {
            writeBytes(name, c.atDraw);
        }

        ::testing::internal::CaptureStderr();
        const Image first = capture();
        const Image second = capture();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(centre(first), (std::vector<uint8_t>{0, 0, 0, 255}));
        EXPECT_EQ(centre(second), (std::vector<uint8_t>{0, 0, 0, 255}));
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(name), std::string::npos) << err;
        EXPECT_NE(err.find(c.logged), std::string::npos) << err;
        EXPECT_TRUE(sprite->getTexture()->getPixels().empty());
        sprite->removeFromParent();
    }
}

TEST_F(TextureLoadingTest, HeadersGiveTheSizeOrNothing) {
    const auto png = *solid(300, 7, Color4B(1, 2, 3, 4)).encodePng();
    const auto jpeg = *solid(33, 250, Color4B(1, 2, 3, 255)).encodeJpeg();
    // An application segment and fill bytes before the frame header, as cameras write them.
    std::vector<uint8_t> padded = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x06, 'E', 'x', 'i', 'f', 0xFF};
    padded.insert(padded.end(), jpeg.begin() + 2, jpeg.end());
    std::vector<uint8_t> wide = png;
    wide[16] = 0x7F;  // a width of about two billion
    std::vector<uint8_t> scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 1, 2, 3, 4, 5, 6};
    scanFirst.insert(scanFirst.end(), jpeg.begin() + 2, jpeg.end());
    std::vector<uint8_t> zeroLength = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00, 0xFF, 0xC0};

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int maxSide;
        int width, height;  // 0: no header
    };
    const std::vector<Case> cases = {
        {"PNG", png, Image::kMaxSide, 300, 7},
        {"JPEG", jpeg, Image::kMaxSide, 33, 250},
        {"JPEG with a segment before the frame", padded, Image::kMaxSide, 33, 250},
        {"PNG over the side cap", png, 299, 0, 0},
        {"JPEG over the side cap", jpeg, 249, 0, 0},
        {"PNG absurdly wide", wide, Image::kMaxSide, 0, 0},
        {"PNG header cut short", std::vector<uint8_t>(png.begin(), png.begin() + 30),
         Image::kMaxSide, 0, 0},
        {"JPEG cut before its frame", std::vector<uint8_t>(padded.begin(), padded.begin() + 14),
         Image::kMaxSide, 0, 0},
        {"JPEG scan before a frame", scanFirst, Image::kMaxSide, 0, 0},
        {"JPEG segment of length 0", zeroLength, Image::kMaxSide, 0, 0},
        {"text", bytesOf("not a picture at all"), Image::kMaxSide, 0, 0},
        {"nothing", {}, Image::kMaxSide, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto header = Image::readHeader(c.bytes.data(), c.bytes.size(), c.maxSide);
        writeBytes("h.bin", std::string(c.bytes.begin(), c.bytes.end()));
        auto fromFile = Image::readHeader("h.bin", c.maxSide);
        if (c.width == 0) {
            EXPECT_FALSE(header.has_value());
            EXPECT_FALSE(fromFile.has_value());
            continue;
        }
        ASSERT_TRUE(header && fromFile);
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
        EXPECT_EQ(fromFile->width, c.width);
        EXPECT_EQ(fromFile->height, c.height);
        auto decoded = Image::decode(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, c.width);
    }
    EXPECT_FALSE(Image::readHeader("missing.png").has_value());
}

TEST_F(TextureLoadingTest, PurgeDropsUnheldTexturesAndThePixelsOfAtlasesNothingShows) {
    auto* tc = TextureCache::getInstance();
    writeAtlas();
    writePng("loose.png", solid(8, 8, Color4B(9, 9, 9, 255)));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    Texture* sheet =
        SpriteFrameCache::getInstance()->getSpriteFrameByName("left.png")->getTexture();
    auto sprite = showFrame("left.png");
    auto loose = Sprite::create("loose.png");
    scene().addChild(loose);
    capture();
    ASSERT_TRUE(sheet->hasPixelsInMemory());
    ASSERT_EQ(tc->getTextureCount(), 2u);

    // Both shown: nothing goes.
    EXPECT_EQ(tc->removeUnusedTextures(), 0u);
    EXPECT_TRUE(sheet->hasPixelsInMemory());

    // A sprite frame held outside the cache counts as showing the picture too.
    sprite->removeFromParent();
    sprite.reset();
    RefPtr<SpriteFrame> kept = SpriteFrameCache::getInstance()->getSpriteFrameByName("right.png");
    EXPECT_EQ(tc->removeUnusedTextures(), 0u);
    EXPECT_TRUE(sheet->hasPixelsInMemory());
    kept.reset();

    loose->removeFromParent();
    loose.reset();
    EXPECT_EQ(tc->removeUnusedTextures(), 1u);
    EXPECT_EQ(tc->getTextureCount(), 1u);
    EXPECT_EQ(tc->getTextureForKey("loose.png"), nullptr);
    // The atlas stays for its frames, without its pixels, and paints as before when shown.
    EXPECT_FALSE(sheet->hasPixelsInMemory());
    EXPECT_EQ(tc->getTextureForKey("sheet.png"), sheet);
    sprite = showFrame("left.png");
    EXPECT_EQ(centre(capture()), (std::vector<uint8_t>{255, 0, 0, 255}));

    // Textures made in memory cannot come back, so only an unheld one is ever dropped.
    tc->addTexture("made", Texture::create(solid(4, 4, Color4B(1, 1, 1, 255))));
    RefPtr<Texture> made = tc->getTextureForKey("made");
    EXPECT_FALSE(made->releasePixels());
    EXPECT_EQ(tc->removeUnusedTextures(), 0u);
    EXPECT_TRUE(made->hasPixelsInMemory());
    made.reset();
    EXPECT_EQ(tc->removeUnusedTextures(), 1u);
}

}  // namespace

namespace {

// Pixels that differ from every neighbour, with every kind of alpha.
Image noise(int w, int h, bool opaque) {
    Image img(w, h);
    uint32_t seed = static_cast<uint32_t>(w * 131 + h);
    for (uint8_t& b : img.rgba) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    if (opaque) {
        for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    }
    return img;
}

}  // namespace

// Half size is the rounded mean of each 2 x 2 block of premultiplied pixels: a half-transparent
// white beside a clear pixel is a quarter-bright quarter-opaque white, not a grey; an odd
// last column stands in for the one beyond it.
TEST(ImageHalve, AveragesPremultipliedBlocksAndRepeatsTheLastOddColumn) {
    Image img(3, 1);
    img.rgba = {255, 255, 255, 128, 0, 0, 0, 0, 0, 0, 255, 255};
    ASSERT_FALSE(Image::premultiply(img.rgba.data(), img.rgba.size()));
    EXPECT_EQ(std::vector<uint8_t>(img.rgba.begin(), img.rgba.begin() + 4),
              (std::vector<uint8_t>{128, 128, 128, 128}));
    const std::vector<uint8_t> half = Image::halve(img.rgba.data(), 3, 1, 0, 0);
    EXPECT_EQ(half, (std::vector<uint8_t>{64, 64, 64, 64, 0, 0, 255, 255}));
    // Blocks starting a pixel before the left edge: the first pixel pairs with itself.
    EXPECT_EQ(Image::halve(img.rgba.data(), 3, 1, 1, 0),
              (std::vector<uint8_t>{128, 128, 128, 128, 0, 0, 128, 128}));
}

// Decoded row by row from the file, the half-size picture is exactly the halved full one, for
// even and odd sizes, and the full pixels are not left in memory; opacity is learnt on the way.
TEST_F(TextureLoadingTest, HalfSizeDecodeMatchesHalvingTheFullPicture) {
    struct Case {
        int w, h;
        bool opaque;
    };
    const Case cases[] = {{6, 4, false}, {7, 5, false}, {1, 3, true}, {9, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const std::string name = "noise" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        writePng(name, noise(c.w, c.h, c.opaque));
        auto texture = TextureCache::getInstance()->addImage(name);
        ASSERT_NE(texture, nullptr);

        const std::vector<uint8_t> streamed = texture->getHalvedPixels();
        EXPECT_FALSE(texture->hasPixelsInMemory());
        EXPECT_EQ(texture->isOpaque(), c.opaque);
        const auto& full = texture->getPixels();
        ASSERT_EQ(full.size(), static_cast<size_t>(c.w) * c.h * 4);
        EXPECT_EQ(streamed, Image::halve(full.data(), c.w, c.h, 0, 0));
        EXPECT_EQ(streamed.size(),
                  static_cast<size_t>(Image::halfSize(c.w, 0)) * Image::halfSize(c.h, 0) * 4);
    }

    // A file that went bad after it was listed gives nothing and says so once.
    writePng("gone.png", noise(4, 4, true));
    auto gone = TextureCache::getInstance()->addImage("gone.png");
    ASSERT_NE(gone, nullptr);
    writeBytes("gone.png", "not a picture");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(gone->getHalvedPixels().empty());
    EXPECT_TRUE(gone->getHalvedPixels().empty());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("gone.png"), std::string::npos);
    EXPECT_EQ(err.find("gone.png"), err.rfind("gone.png")) << err;
}
