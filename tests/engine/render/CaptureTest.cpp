/*
 * Captures the screen without a display and checks the resulting PNG pixel by pixel. One test
 * builds a scene with blending, a scaled texture and a grey look, captures it over one frame and
 * reads the file back; the other makes captures fail and expects that to be reported.
 */
#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/LayerColor.h"
#include "engine/sprite/Sprite.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

class CaptureTest : public testsupport::HeadlessAppTest {
protected:
    // Design y grows upwards and image rows grow downwards, so y 0 is row 1919. The pointer leads
    // into img, which must outlive it.
    const uint8_t* at(const Image& img, float designX, float designY) {
        // 1080 x 1920 frame: one pixel per design unit, y flipped.
        return img.pixel(static_cast<int>(designX), 1919 - static_cast<int>(designY));
    }
};

TEST_F(CaptureTest, HeadlessCaptureWritesARealPictureOfTheScene) {
    scene().addChild(LayerColor::create(Color4B(20, 40, 200, 255)));
    auto red = LayerColor::create(Color4B(255, 0, 0, 128), 200, 100);
    red->setPosition(100, 100);
    scene().addChild(red);

    Image checker(2, 2);
    const uint8_t colours[4][4] = {
        {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 4; ++i) std::copy(colours[i], colours[i] + 4, &checker.rgba[i * 4]);
    auto tex = Texture::create(checker);
    // Without linear filtering each texel stays a flat cell of 100 x 100 units with hard edges.
    tex->setLinearFilter(false);
    auto sprite = Sprite::createWithTexture(tex);
    sprite->setScale(100);  // 200 x 200, centred at (600, 1000)
    sprite->setPosition(600, 1000);
    scene().addChild(sprite);

    auto gray = Sprite::createWithTexture(Texture::create(Image(1, 1)));
    gray->setTexture(Texture::create([] {
        Image one(1, 1);
        one.rgba = {255, 0, 0, 255};
        return one;
    }()));
    gray->setScale(50);
    gray->setPosition(900, 1700);
    // Both sources do nothing, so the grey has to come from the software look.
    auto program = ShaderProgram::createWithSources("void main(){}", "void main(){}");
    program->setSoftwareLook(ShaderProgram::SoftwareLook::Grayscale);
    gray->setShaderProgram(program);
    scene().addChild(gray);

    const std::string path = tempDir() + "/shot.png";
    bool called = false, success = false;
    std::string reported;
    // The callback writes to locals by reference, so it has to run before the test returns; one
    // frame must be enough.
    director().captureScreen(path, [&](bool ok, const std::string& p) {
        called = true;
        success = ok;
        reported = p;
    });
    advanceFrames(1);
    ASSERT_TRUE(called);
    EXPECT_TRUE(success);
    EXPECT_EQ(reported, path);

    auto img = Image::loadPng(path);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 1080);
    EXPECT_EQ(img->height, 1920);
    const uint8_t* bg = at(*img, 50, 50);
    EXPECT_EQ(bg[2], 200);
    const uint8_t* blended = at(*img, 150, 150);  // half red over blue
    // Alpha 128 gives red 128 + 20 * 127 / 255, about 138, and blue 200 * 127 / 255, about 100.
    EXPECT_NEAR(blended[0], 138, 2);
    EXPECT_NEAR(blended[2], 100, 2);
    // Checker: image row 0 is the top, so the top-left cell is white.
    EXPECT_EQ(at(*img, 550, 1050)[0], 255);
    EXPECT_EQ(at(*img, 650, 1050)[0], 0);
    EXPECT_EQ(at(*img, 550, 950)[0], 0);
    // The grey look turns pure red into its luminance.
    const uint8_t* g = at(*img, 900, 1700);
    EXPECT_NEAR(g[0], 76, 2);
    EXPECT_EQ(g[0], g[1]);
}

TEST_F(CaptureTest, ACaptureThatCannotBeWrittenReportsFailure) {
    // success starts as true, so only a callback that reports failure can turn it false.
    bool called = false, success = true;
    director().captureScreen(tempDir() + "/no/such/folder/shot.png",
                             [&](bool ok, const std::string&) {
                                 called = true;
                                 success = ok;
                             });
    advanceFrames(1);
    EXPECT_TRUE(called);
    EXPECT_FALSE(success);

    // This path is writable, so the failure comes from having no renderer.
    director().setRenderer(nullptr);
    EXPECT_FALSE(director().captureNow(tempDir() + "/x.png"));
}

}  // namespace
