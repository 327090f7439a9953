#include "engine/render/SoftwareRenderer.h"

#include <gtest/gtest.h>

#include "engine/render/FrameRecorder.h"
#include "engine/render/TextureCache.h"
#include "tests/support/FrameScenes.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;
using testsupport::solidTexture;
using testsupport::spriteAt;

namespace {

// The window's renderer: paints every frame into the picture it keeps, at the desktop's
// default 540 x 960, half the design.
class SoftwareWindowTest : public testsupport::HeadlessAppTest {
protected:
    static constexpr int kWide = 540, kHigh = 960;
    void SetUp() override {
        HeadlessAppTest::SetUp();
        window_ = std::make_unique<SoftwareRenderer>(SoftwareRenderer::Paints::EveryFrame);
        director().setFrameSize(Size(kWide, kHigh));
        director().setRenderer(window_.get());
    }
    void TearDown() override {
        // The director's nodes let go of their textures while the renderer still listens.
        HeadlessAppTest::TearDown();
        window_.reset();
    }
    Image capture() {
        window_->requestPixels();
        advanceFrames(1);
        return window_->readFramePixels().value_or(Image());
    }
    std::unique_ptr<SoftwareRenderer> window_;
};

TEST_F(SoftwareWindowTest, FramesDrawnInPartsMatchTheSameFramesDrawnWhole) {
    FrameRecorder recorder(*window_);
    director().setRenderer(&recorder);
    testsupport::expectPartsMatchWhole(
        scene(), recorder, [&] { return capture(); }, kWide, kHigh);
    director().setRenderer(window_.get());
}

// A window's frame is painted on several threads at its end; the headless renderer paints
// each quad as it comes, on one. Both must give the same picture.
TEST_F(SoftwareWindowTest, PaintingOnSeveralThreadsGivesThePictureOfOne) {
    FrameRecorder recorder(*window_);
    director().setRenderer(&recorder);
    Image grad(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = grad.pixel(x, y);
            p[0] = static_cast<uint8_t>(x * 8), p[1] = static_cast<uint8_t>(y * 8), p[2] = 60;
            p[3] = static_cast<uint8_t>(128 + x * 4);
        }
    }
    for (int i = 0; i < 40; ++i) {
        auto s = spriteAt(Texture::create(grad), Rect(static_cast<float>(i * 23 % 900),
                                                      static_cast<float>(i * 47 % 1700), 300, 260));
        s->setRotation(static_cast<float>(i * 9));
        scene().addChild(s);
    }
    const Image threaded = capture();
    director().setRenderer(&renderer());  // the fixture's headless one
    renderer().requestPixels();
    advanceFrames(1);
    const Image single = renderer().readFramePixels().value_or(Image());
    ASSERT_FALSE(threaded.empty() || single.empty());
    EXPECT_TRUE(threaded.rgba == single.rgba);
    director().setRenderer(window_.get());
}

TEST_F(SoftwareWindowTest, EveryFrameIsPaintedAndThePictureStaysBetweenFrames) {
    scene().addChild(spriteAt(solidTexture(Color4B{200, 40, 10, 255}), Rect(0, 0, 1080, 1920)));
    advanceFrames(1);  // nobody asked for its pixels: painted all the same
    const Image& picture = window_->getPicture();
    ASSERT_EQ(picture.width, kWide);
    ASSERT_EQ(picture.height, kHigh);
    EXPECT_EQ(picture.pixel(10, 10)[0], 200);
    EXPECT_EQ(picture.pixel(10, 10)[3], 255);
}

// At half scale a file picture draws from its half-size copy, made once and straight from the
// file; the full pixels are never kept, a picture placed mid-pixel on the half-size grid stays
// sharp (every pixel one block's colour, neighbours neighbouring blocks), and the copy goes
// with its texture.
TEST_F(SoftwareWindowTest, FilePicturesAtHalfScaleDrawFromOneSharpCopyThatGoesWithThem) {
    constexpr int kW = 64, kH = 32;
    auto file = testsupport::blockPicture(tempDir(), kW, kH);
    ASSERT_NE(file, nullptr);
    scene().addChild(spriteAt(solidTexture(Color4B{0, 0, 255, 255}), Rect(0, 0, 1080, 1920)));
    // A design unit a texel: each frame pixel shows a 2 x 2 block; 205 and 405 put the
    // picture's edges mid-pixel.
    auto sprite = spriteAt(file, Rect(205, 405, kW, kH));
    scene().addChild(sprite);
    Image frame = capture();
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(window_->getHalfCopiesMade(), 1u);
    EXPECT_FALSE(file->hasPixelsInMemory());

    int checked = 0;
    for (int py = 0; py < kHigh; ++py) {
        int lastBlock = -1;
        for (int px = 0; px < kWide; ++px) {
            const uint8_t* p = frame.pixel(px, py);
            if (p[2] != 100) continue;  // not the picture
            ASSERT_EQ(p[0] % 30, 0) << "a blend of two blocks at " << px << ", " << py;
            ASSERT_EQ(p[1] % 60, 0) << "a blend of two blocks at " << px << ", " << py;
            const int block = p[0] / 30;
            if (lastBlock >= 0) {
                EXPECT_EQ(block, (lastBlock + 1) % 8) << px << ", " << py;
            }
            lastBlock = block;
            ++checked;
        }
    }
    // 32 x 16 pixels, less a column and a row where the mid-pixel edges cut the blocks.
    EXPECT_GE(checked, 31 * 15);
    EXPECT_LE(checked, 32 * 16);

    sprite->setPosition(sprite->getPosition() + Vec2(40, 0));
    capture();
    EXPECT_EQ(window_->getHalfCopiesMade(), 1u) << "the copy is made once";
    sprite->removeFromParent();
    sprite = nullptr;
    file = nullptr;
    TextureCache::getInstance()->removeUnusedTextures();
    capture();
    EXPECT_EQ(window_->getHalfCopiesHeld(), 0u);
}

}  // namespace
