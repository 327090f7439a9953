#include "engine/render/GLRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/FrameRecorder.h"
#include "engine/render/HalfScale.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/FrameScenes.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;
using testsupport::ClipNode;
using testsupport::expectPartsMatchWhole;
using testsupport::solidTexture;
using testsupport::spriteAt;

namespace {

// A tenth of the design resolution: one frame pixel is 10 x 10 design units.
constexpr int kFrameWide = 108;
constexpr int kFrameHigh = 192;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kYellow{255, 255, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

RefPtr<LayerColor> layer(Color4B c, Rect r) {
    auto l = LayerColor::create(c, r.size.width, r.size.height);
    l->setPosition(r.origin);
    return l;
}

const char* const kVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

::testing::AssertionResult colorNear(const uint8_t* px, Color4B expected, int tolerance) {
    for (int i = 0; i < 3; ++i) {
        const int want = i == 0 ? expected.r : i == 1 ? expected.g : expected.b;
        if (std::abs(px[i] - want) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got (" << int(px[0]) << ", " << int(px[1]) << ", " << int(px[2])
                   << "), want (" << int(expected.r) << ", " << int(expected.g) << ", "
                   << int(expected.b) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

class GLRendererTest : public testsupport::HeadlessAppTest {
protected:
    // One hidden window and context for the suite: making them is the slow part. They stay
    // until the process ends, because tearing them down unloads the GL driver and the leak
    // checker of the sanitizer build then blames us for what the driver kept in its globals.
    static void SetUpTestSuite() {
        if (window_) return;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            skipReason_ = std::string("no SDL video: ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window_ = SDL_CreateWindow("render test", 0, 0, kFrameWide, kFrameHigh,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (!context_) skipReason_ = std::string("no GL ES 2 context: ") + SDL_GetError();
    }
    void SetUp() override {
        HeadlessAppTest::SetUp();
        if (!context_) GTEST_SKIP() << skipReason_;
        makeRenderer();
    }
    void TearDown() override {
        // The director's nodes let go of their textures while the renderer still listens.
        HeadlessAppTest::TearDown();
        gl_.reset();
    }

    void makeRenderer() {
        std::string error;
        gl_ = GLRenderer::create(error);
        ASSERT_NE(gl_, nullptr) << error;
        director().setFrameSize(Size(kFrameWide, kFrameHigh));
        director().setRenderer(gl_.get());
    }

    // One frame through the director, with its pixels.
    Image drawFrame() {
        gl_->requestPixels();
        advanceFrames(1);
        auto pixels = gl_->readFramePixels();
        EXPECT_TRUE(pixels.has_value());
        return pixels.value_or(Image());
    }

    static const uint8_t* at(const Image& image, Vec2 design) {
        // A frame that was not read fails the colour checks instead of crashing.
        static const uint8_t nothing[4] = {1, 2, 3, 4};
        if (image.empty()) return nothing;
        Vec2 f = Director::getInstance()->designToFrame(design);
        int x = std::clamp(static_cast<int>(f.x), 0, image.width - 1);
        int y = std::clamp(static_cast<int>(f.y), 0, image.height - 1);
        return image.pixel(x, y);
    }

    void fillBackdrop(Color4B c) { scene().addChild(layer(c, Rect(0, 0, 1080, 1920))); }

    std::unique_ptr<GLRenderer> gl_;

    static inline SDL_Window* window_ = nullptr;
    static inline SDL_GLContext context_ = nullptr;
    static inline std::string skipReason_;
};

TEST_F(GLRendererTest, SceneDrawsLayersTexturesAndClipsWhereTheyBelong) {
    fillBackdrop(kBlue);
    scene().addChild(layer(kRed, Rect(100, 1400, 400, 400)));

    // 2 x 2 checker, crisp: white, green on the top row; yellow, black below.
    Image checker(2, 2);
    const Color4B texels[4] = {kWhite, kGreen, kYellow, kBlack};
    for (int i = 0; i < 4; ++i) {
        uint8_t* p = checker.pixel(i % 2, i / 2);
        p[0] = texels[i].r, p[1] = texels[i].g, p[2] = texels[i].b, p[3] = 255;
    }
    auto checkerTexture = Texture::create(checker);
    checkerTexture->setLinearFilter(false);
    scene().addChild(spriteAt(checkerTexture, Rect(600, 1400, 400, 400)));

    // A clip inside a clip: the inner one only shows where both overlap.
    auto outer = makeRef<ClipNode>();
    outer->setPosition(Vec2(100, 200));
    outer->setContentSize(Size(300, 300));
    outer->addChild(layer(kGreen, Rect(-100, -100, 600, 600)));
    auto inner = makeRef<ClipNode>();
    inner->setPosition(Vec2(150, 150));
    inner->setContentSize(Size(300, 300));
    inner->addChild(layer(kYellow, Rect(-500, -500, 2000, 2000)));
    outer->addChild(inner);
    scene().addChild(outer);
    // Drawn after the clips are popped, so nothing cuts it.
    scene().addChild(layer(kWhite, Rect(900, 100, 100, 100)));

    struct Probe {
        const char* what;
        Vec2 design;
        Color4B expected;
    };
    const Probe probes[] = {
        {"backdrop", {540, 1000}, kBlue},
        {"red layer", {300, 1600}, kRed},
        {"beside the red layer", {550, 1600}, kBlue},
        {"checker top-left", {700, 1700}, kWhite},
        {"checker top-right", {900, 1700}, kGreen},
        {"checker bottom-left", {700, 1500}, kYellow},
        {"checker bottom-right", {900, 1500}, kBlack},
        {"outer clip only", {150, 250}, kGreen},
        {"both clips", {325, 425}, kYellow},
        {"inner clip, outside the outer", {475, 425}, kBlue},
        {"left of the outer clip", {50, 350}, kBlue},
        {"below the outer clip", {250, 150}, kBlue},
        {"inside the inner clip, above the outer", {300, 550}, kBlue},
        {"after the clips", {950, 150}, kWhite},
    };
    Image frame = drawFrame();
    ASSERT_EQ(frame.width, kFrameWide);
    ASSERT_EQ(frame.height, kFrameHigh);
    for (const Probe& p : probes) {
        EXPECT_TRUE(colorNear(at(frame, p.design), p.expected, 1)) << p.what;
    }

    // The capture on disk is the same picture, top row first.
    const std::string path = tempDir() + "/shot.png";
    ASSERT_TRUE(director().captureNow(path));
    auto saved = Image::loadPng(path);
    ASSERT_TRUE(saved.has_value());
    for (const Probe& p : probes) {
        EXPECT_TRUE(colorNear(at(*saved, p.design), p.expected, 1)) << p.what << " on disk";
    }
}

TEST_F(GLRendererTest, NarrowerFrameShowsLessWidthAtTheSameScale) {
    fillBackdrop(kBlue);
    // At the right edge of a half-width frame, which sees 540 x 1920 design units.
    scene().addChild(layer(kRed, Rect(400, 0, 140, 1920)));
    Image wide = drawFrame();
    EXPECT_TRUE(colorNear(at(wide, Vec2(470, 960)), kRed, 0));

    director().setFrameSize(Size(kFrameWide / 2, kFrameHigh));
    Image narrow = drawFrame();
    ASSERT_EQ(narrow.width, kFrameWide / 2);
    ASSERT_EQ(narrow.height, kFrameHigh);
    EXPECT_TRUE(colorNear(narrow.pixel(kFrameWide / 2 - 3, 96), kRed, 0));
    EXPECT_TRUE(colorNear(narrow.pixel(kFrameWide / 2 - 20, 96), kBlue, 0));
}

TEST_F(GLRendererTest, BlendingTreatsColoursAndTexelsAsPremultiplied) {
    struct Case {
        const char* what;
        Color4B backdrop;
        Color4B texel;  // straight alpha
        uint8_t opacity;
        BlendMode blend;
        Color4B expected;
    };
    constexpr Color4B kHalfWhite{255, 255, 255, 128};
    const Case cases[] = {
        {"half-opaque node over blue", kBlue, kRed, 128, BlendMode::Normal, {128, 0, 127, 255}},
        {"see-through texel", kBlue, kHalfWhite, 255, BlendMode::Normal, {128, 128, 255, 255}},
        {"opaque over anything", kBlue, kGreen, 255, BlendMode::Normal, kGreen},
        {"additive green on red", kRed, kGreen, 255, BlendMode::Additive, kYellow},
        {"additive at half opacity", kRed, kGreen, 128, BlendMode::Additive, {255, 128, 0, 255}},
    };
    for (const Case& c : cases) {
        scene().removeAllChildren();
        fillBackdrop(c.backdrop);
        auto s = spriteAt(solidTexture(c.texel), Rect(200, 200, 600, 600));
        s->setOpacity(c.opacity);
        s->setBlendMode(c.blend);
        scene().addChild(s);
        Image frame = drawFrame();
        EXPECT_TRUE(colorNear(at(frame, Vec2(500, 500)), c.expected, 2)) << c.what;
        EXPECT_TRUE(colorNear(at(frame, Vec2(100, 100)), c.backdrop, 0)) << c.what;
    }
}

TEST_F(GLRendererTest, QuadsSharingTextureBlendAndProgramGoOutInOneDrawCall) {
    auto a = solidTexture(kRed);
    auto b = solidTexture(kGreen);
    auto program = ShaderProgram::createWithSources(kVertexShader, R"(
        precision mediump float;
        varying vec4 v_color;
        void main() { gl_FragColor = v_color; }
    )");
    // One design pixel-cell per quad, row by row from the bottom-left.
    auto cell = [](size_t i) {
        float x = static_cast<float>(i % kFrameWide) * 10,
              y = static_cast<float>(i / kFrameWide) * 10;
        return makeQuad(AffineTransform::identity(), Rect(x, y, 10, 10), Rect(0, 0, 1, 1), kWhite);
    };

    struct Step {
        const Texture* texture;
        size_t quads;
        BlendMode blend = BlendMode::Normal;
        const ShaderProgram* program = nullptr;
        enum { Draw, Push, Pop } kind = Draw;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        uint64_t drawCalls;
    };
    const Step pushClip{nullptr, 0, BlendMode::Normal, nullptr, Step::Push};
    const Step popClip{nullptr, 0, BlendMode::Normal, nullptr, Step::Pop};
    const Case cases[] = {
        {"one call of ten", {{a, 10}}, 1},
        {"ten calls of one", std::vector<Step>(10, Step{a, 1}), 1},
        {"flat colour throughout", {{nullptr, 3}, {nullptr, 4}}, 1},
        {"textures alternate", {{a, 2}, {b, 2}, {a, 2}}, 3},
        {"blend changes", {{a, 2}, {a, 2, BlendMode::Additive}}, 2},
        {"program changes", {{a, 2}, {a, 2, BlendMode::Normal, program}, {a, 2}}, 3},
        {"a clip in between", {{a, 2}, pushClip, {a, 2}, popClip, {a, 2}}, 3},
        {"more quads than 16-bit indices reach", {{a, 20000}}, 2},
    };
    for (const Case& c : cases) {
        size_t placed = 0;
        gl_->requestPixels();
        gl_->beginFrame(Color4F(0, 0, 0, 1), Size(1080, 1920), Size(kFrameWide, kFrameHigh));
        for (const Step& s : c.steps) {
            if (s.kind == Step::Push) {
                gl_->pushClip(Rect(0, 0, 1080, 1920));
            } else if (s.kind == Step::Pop) {
                gl_->popClip();
            } else {
                std::vector<Quad> quads;
                for (size_t i = 0; i < s.quads; ++i) quads.push_back(cell(placed++));
                gl_->drawQuads(s.texture, quads.data(), quads.size(), s.blend, s.program);
            }
        }
        gl_->endFrame();
        EXPECT_EQ(gl_->getLastFrameDrawCalls(), c.drawCalls) << c.what;

        // Batching must not lose quads: the first, the last, and those at a split.
        auto pixels = gl_->readFramePixels();
        ASSERT_TRUE(pixels.has_value());
        for (size_t i : {size_t{0}, placed - 1, GLRenderer::kMaxQuadsPerDraw - 1,
                         GLRenderer::kMaxQuadsPerDraw}) {
            if (i >= placed) continue;
            const int x = static_cast<int>(i % kFrameWide);
            const int y = kFrameHigh - 1 - static_cast<int>(i / kFrameWide);
            const uint8_t* px = pixels->pixel(x, y);
            EXPECT_GT(px[0] + px[1] + px[2], 0) << c.what << ", quad " << i << " is missing";
        }
    }
}

TEST_F(GLRendererTest, ProgramThatDoesNotBuildDrawsWithTheDefaultAndKeepsItsLog) {
    struct Case {
        const char* what;
        const char* vertex;
        const char* fragment;
        const char* logMentions;
    };
    const Case cases[] = {
        {"fragment shader error", kVertexShader,
         "precision mediump float; void main() { gl_FragColor = undeclared; }", "fragment"},
        {"vertex shader error", "void main() { gl_Position = nowhere; }",
         "precision mediump float; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }",
         "vertex"},
        {"link error", kVertexShader,
         "precision mediump float; varying vec4 v_neverWritten;"
         "void main() { gl_FragColor = v_neverWritten; }",
         "link"},
    };
    for (const Case& c : cases) {
        scene().removeAllChildren();
        fillBackdrop(kBlue);
        auto program = ShaderProgram::createWithSources(c.vertex, c.fragment);
        auto s = spriteAt(solidTexture(kRed), Rect(200, 200, 600, 600));
        s->setShaderProgram(program);
        scene().addChild(s);

        ::testing::internal::CaptureStderr();
        Image first = drawFrame();
        Image second = drawFrame();
        const std::string err = ::testing::internal::GetCapturedStderr();

        EXPECT_TRUE(colorNear(at(first, Vec2(500, 500)), kRed, 0)) << c.what;
        EXPECT_TRUE(colorNear(at(second, Vec2(500, 500)), kRed, 0)) << c.what;
        EXPECT_TRUE(program->backend.failed) << c.what;
        EXPECT_FALSE(program->backend.linked) << c.what;
        EXPECT_NE(program->backend.log.find(c.logMentions), std::string::npos)
            << c.what << ": " << program->backend.log;
        const std::string said = "does not build";
        const size_t once = err.find(said);
        EXPECT_NE(once, std::string::npos) << c.what;
        EXPECT_EQ(err.find(said, once + 1), std::string::npos) << c.what << ": reported twice";
    }
}

TEST_F(GLRendererTest, CustomProgramDrawsItsOwnNodeOnly) {
    fillBackdrop(kBlue);
    auto green = ShaderProgram::createWithSources(kVertexShader, R"(
        #ifdef GL_ES
        precision mediump float;
        #endif
        void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }
    )");
    auto white = solidTexture(kWhite);
    auto before = spriteAt(white, Rect(100, 800, 200, 200));
    auto shaded = spriteAt(white, Rect(400, 800, 200, 200));
    auto after = spriteAt(white, Rect(700, 800, 200, 200));
    shaded->setShaderProgram(green);
    // Its children keep the default program. In the shaded sprite's space one unit is 200
    // design units, so this one covers (400, 1100) to (600, 1300).
    auto child = Sprite::createWithTexture(white);
    child->setAnchorPoint(Vec2(0, 0));
    child->setPosition(Vec2(0, 1.5f));
    shaded->addChild(child);
    scene().addChild(before);
    scene().addChild(shaded);
    scene().addChild(after);

    Image frame = drawFrame();
    EXPECT_TRUE(colorNear(at(frame, Vec2(200, 900)), kWhite, 0));
    EXPECT_TRUE(colorNear(at(frame, Vec2(500, 900)), kGreen, 0));
    EXPECT_TRUE(colorNear(at(frame, Vec2(800, 900)), kWhite, 0));
    EXPECT_TRUE(colorNear(at(frame, Vec2(500, 1200)), kWhite, 0));
    EXPECT_TRUE(green->backend.linked) << green->backend.log;
    EXPECT_FALSE(green->backend.failed);
    // backdrop | before | shaded | child + after: the default program comes back after it.
    EXPECT_EQ(gl_->getLastFrameDrawCalls(), 4u);
}

TEST_F(GLRendererTest, UniformsReachTheShaderWhenTheyChange) {
    fillBackdrop(kBlack);
    // A comment ahead of #version must not get a second #version put in front of it.
    auto tint = ShaderProgram::createWithSources(kVertexShader, R"(// tints everything
        #version 100
        precision mediump float;
        uniform vec4 u_tint;
        void main() { gl_FragColor = u_tint; }
    )");
    tint->setUniformVec4("u_tint", 0, 0, 1, 1);
    auto s = spriteAt(solidTexture(kWhite), Rect(200, 200, 600, 600));
    s->setShaderProgram(tint);
    scene().addChild(s);

    EXPECT_TRUE(colorNear(at(drawFrame(), Vec2(500, 500)), kBlue, 0)) << tint->backend.log;
    tint->setUniformVec4("u_tint", 1, 1, 0, 1);
    EXPECT_TRUE(colorNear(at(drawFrame(), Vec2(500, 500)), kYellow, 0));
    // A uniform the shader does not have is ignored.
    tint->setUniformFloat("u_notThere", 3);
    EXPECT_TRUE(colorNear(at(drawFrame(), Vec2(500, 500)), kYellow, 0));
}

TEST_F(GLRendererTest, TexturesFollowTheirPixelsAndGoAtTheNextFrame) {
    fillBackdrop(kBlack);
    auto texture = solidTexture(kRed);
    auto s = spriteAt(texture, Rect(200, 200, 600, 600));
    scene().addChild(s);
    EXPECT_TRUE(colorNear(at(drawFrame(), Vec2(500, 500)), kRed, 0));

    Image green(1, 1);
    green.rgba = {0, 255, 0, 255};
    texture->replacePixels(green);
    EXPECT_TRUE(colorNear(at(drawFrame(), Vec2(500, 500)), kGreen, 0));

    auto program = ShaderProgram::createWithSources(kVertexShader, R"(
        precision mediump float;
        void main() { gl_FragColor = vec4(1.0); }
    )");
    s->setShaderProgram(program);
    drawFrame();
    const GLuint textureName = texture->backend.handle;
    const GLuint programName = program->backend.program;
    ASSERT_TRUE(gl_->gl().isTexture(textureName));
    ASSERT_TRUE(gl_->gl().isProgram(programName));

    s->removeFromParent();
    s.reset();
    texture.reset();
    program.reset();
    // Something else draws in the next frame, so the program is no longer in use either.
    scene().addChild(layer(kWhite, Rect(0, 0, 100, 100)));
    drawFrame();
    EXPECT_FALSE(gl_->gl().isTexture(textureName));
    EXPECT_FALSE(gl_->gl().isProgram(programName));
}

TEST_F(GLRendererTest, NextRendererUploadsAndBuildsAgain) {
    fillBackdrop(kBlack);
    auto green = ShaderProgram::createWithSources(kVertexShader, R"(
        precision mediump float;
        void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }
    )");
    auto red = spriteAt(solidTexture(kRed), Rect(100, 100, 300, 300));
    auto shaded = spriteAt(solidTexture(kWhite), Rect(600, 100, 300, 300));
    shaded->setShaderProgram(green);
    scene().addChild(red);
    scene().addChild(shaded);
    drawFrame();

    // The new renderer's own objects may get the names the old one freed.
    director().setRenderer(nullptr);
    gl_.reset();
    makeRenderer();
    Image frame = drawFrame();
    EXPECT_TRUE(colorNear(at(frame, Vec2(250, 250)), kRed, 0));
    EXPECT_TRUE(colorNear(at(frame, Vec2(750, 250)), kGreen, 0));
}

// A picture file of one colour in the test's folder, found through the search paths.
std::string writeSolidPng(const std::string& folder, const std::string& name, Color4B c) {
    Image image(4, 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = c.r, image.rgba[i + 1] = c.g, image.rgba[i + 2] = c.b;
        image.rgba[i + 3] = c.a;
    }
    EXPECT_TRUE(image.savePng(folder + "/" + name));
    FileUtils::getInstance()->addSearchPath(folder, true);
    return name;
}

TEST_F(GLRendererTest, FileTexturesUploadOnceThenLetGoOfTheirPixels) {
    fillBackdrop(kBlack);
    auto file = TextureCache::getInstance()->addImage(writeSolidPng(tempDir(), "red.png", kRed));
    ASSERT_NE(file, nullptr);
    auto made = solidTexture(kGreen);
    scene().addChild(spriteAt(file, Rect(100, 100, 300, 300)));
    scene().addChild(spriteAt(made, Rect(600, 100, 300, 300)));
    EXPECT_FALSE(file->hasPixelsInMemory());

    Image frame = drawFrame();
    EXPECT_TRUE(colorNear(at(frame, Vec2(250, 250)), kRed, 0));
    EXPECT_TRUE(colorNear(at(frame, Vec2(750, 250)), kGreen, 0));
    EXPECT_FALSE(file->hasPixelsInMemory());
    // Made in memory: nowhere to get the pixels back from, so they stay.
    EXPECT_TRUE(made->hasPixelsInMemory());

    // Reading them decodes the file again; the GPU copy is still good, nothing uploads.
    const uint32_t uploaded = file->backend.version;
    const auto& texels = file->getPixels();
    ASSERT_EQ(texels.size(), 4u * 4 * 4);
    EXPECT_EQ(texels[0], 255);
    EXPECT_EQ(texels[1], 0);
    EXPECT_TRUE(colorNear(at(drawFrame(), Vec2(250, 250)), kRed, 0));
    EXPECT_EQ(file->backend.version, uploaded);

    // New pixels make it a texture of memory, which keeps them.
    Image blue(1, 1);
    blue.rgba = {0, 0, 255, 255};
    file->replacePixels(blue);
    EXPECT_TRUE(colorNear(at(drawFrame(), Vec2(250, 250)), kBlue, 0));
    EXPECT_TRUE(file->hasPixelsInMemory());

    // A later renderer uploads a file texture again from its file.
    auto yellow =
        TextureCache::getInstance()->addImage(writeSolidPng(tempDir(), "yellow.png", kYellow));
    scene().addChild(spriteAt(yellow, Rect(100, 1000, 300, 300)));
    drawFrame();
    ASSERT_FALSE(yellow->hasPixelsInMemory());
    director().setRenderer(nullptr);
    gl_.reset();
    makeRenderer();
    frame = drawFrame();
    EXPECT_TRUE(colorNear(at(frame, Vec2(250, 1150)), kYellow, 0));
    EXPECT_TRUE(colorNear(at(frame, Vec2(750, 250)), kGreen, 0));
    EXPECT_FALSE(yellow->hasPixelsInMemory());
}

TEST_F(GLRendererTest, PurgeGivesBackTheGPUCopyOfAnAtlasNothingShows) {
    fillBackdrop(kBlack);
    writeSolidPng(tempDir(), "sheet.png", kRed);
    std::ofstream(tempDir() + "/sheet.plist")
        << R"({"atlas": 1, "texture": "sheet.png", "frames": {"dot.png": [0, 0, 4, 4]}})";
    FileUtils::getInstance()->purgeCachedEntries();
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    auto sprite = Sprite::createWithSpriteFrameName("dot.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2());
    sprite->setPosition(100, 100);
    sprite->setScale(75);
    scene().addChild(sprite);
    drawFrame();
    Texture* sheet = sprite->getTexture();
    const GLuint name = sheet->backend.handle;
    ASSERT_TRUE(gl_->gl().isTexture(name));

    sprite->removeFromParent();
    TextureCache::getInstance()->removeUnusedTextures();  // the sprite still holds it
    EXPECT_EQ(sheet->backend.handle, name);
    sprite.reset();
    EXPECT_EQ(TextureCache::getInstance()->removeUnusedTextures(), 0u);  // the atlas stays
    EXPECT_EQ(sheet->backend.handle, 0u);
    drawFrame();
    EXPECT_FALSE(gl_->gl().isTexture(name));

    // Shown again, it decodes and uploads once more.
    sprite = Sprite::createWithSpriteFrameName("dot.png");
    sprite->setAnchorPoint(Vec2());
    sprite->setPosition(100, 100);
    sprite->setScale(75);
    scene().addChild(sprite);
    EXPECT_TRUE(colorNear(at(drawFrame(), Vec2(250, 250)), kRed, 0));
    EXPECT_NE(sheet->backend.handle, 0u);
}

TEST_F(GLRendererTest, BadInputDrawsNothingAndCarriesOn) {
    Image noPixels;
    noPixels.width = 4;
    noPixels.height = 4;
    auto hollow = makeRef<Texture>();
    hollow->replacePixels(noPixels);
    auto tooTall = solidTexture(kWhite, 1, 40000);
    Quad q = makeQuad(AffineTransform::identity(), Rect(0, 0, 1080, 1920), Rect(0, 0, 1, 1), kRed);

    // Nothing asked for the pixels of a frame: there are none.
    gl_->beginFrame(Color4F(0, 0, 0, 1), Size(1080, 1920), Size(kFrameWide, kFrameHigh));
    gl_->endFrame();
    EXPECT_FALSE(gl_->readFramePixels().has_value());

    ::testing::internal::CaptureStderr();
    gl_->drawQuads(nullptr, &q, 1, BlendMode::Normal, nullptr);  // outside a frame
    gl_->beginFrame(Color4F(0, 0, 0, 1), Size(0, 0), Size(kFrameWide, kFrameHigh));
    gl_->drawQuads(nullptr, &q, 1, BlendMode::Normal, nullptr);
    gl_->endFrame();
    gl_->requestPixels();
    gl_->beginFrame(Color4F(0, 0, 0, 1), Size(1080, 1920), Size(kFrameWide, kFrameHigh));
    gl_->popClip();
    gl_->drawQuads(nullptr, nullptr, 3, BlendMode::Normal, nullptr);
    gl_->drawQuads(nullptr, &q, 0, BlendMode::Normal, nullptr);
    gl_->drawQuads(hollow, &q, 1, BlendMode::Normal, nullptr);
    gl_->drawQuads(tooTall, &q, 1, BlendMode::Normal, nullptr);
    gl_->pushClip(Rect(500, 500, -100, -100));
    gl_->drawQuads(nullptr, &q, 1, BlendMode::Normal, nullptr);
    gl_->popClip();
    Quad corner =
        makeQuad(AffineTransform::identity(), Rect(0, 0, 100, 100), Rect(0, 0, 1, 1), kGreen);
    gl_->drawQuads(nullptr, &corner, 1, BlendMode::Normal, nullptr);
    gl_->endFrame();
    const std::string err = ::testing::internal::GetCapturedStderr();

    auto pixels = gl_->readFramePixels();
    ASSERT_TRUE(pixels.has_value());
    EXPECT_TRUE(colorNear(pixels->pixel(5, kFrameHigh - 5), kGreen, 0));
    // Only the too-tall texture drew (black, it never uploaded); the rest drew nothing at all.
    EXPECT_TRUE(colorNear(pixels->pixel(60, 60), kBlack, 0));
    EXPECT_NE(err.find("did not upload"), std::string::npos) << err;
}

}  // namespace

// A picture shown at exactly half a pixel per texel draws from a halved copy: it must look as
// bilinear sampling of the full picture does, whether the picture's edge falls on a pixel edge
// or a pixel's middle, for even and odd sizes. Blending is off for it (opaque): the backdrop
// must not show through, and a half-transparent copy of it must still blend.
TEST_F(GLRendererTest, PicturesAtHalfSizeLookAsTheFullPictureDoes) {
    struct Case {
        const char* what;
        int w, h;
        Vec2 origin;  // design units; 10 make a frame pixel
    };
    const Case cases[] = {
        {"even, on pixel edges", 24, 20, {200, 400}},
        {"even, edges mid-pixel", 24, 20, {205, 405}},
        {"odd, mid-pixel across, on edges up", 23, 21, {205, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene().removeAllChildren();
        fillBackdrop(kBlue);
        Image picture(c.w, c.h);
        uint32_t seed = 7;
        for (uint8_t& b : picture.rgba) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(seed >> 16);
        }
        for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
        auto texture = Texture::create(picture);
        scene().addChild(spriteAt(texture, Rect(c.origin.x, c.origin.y, c.w * 5.0f, c.h * 5.0f)));
        const uint64_t copiesBefore = gl_->getHalfCopyUploads();
        Image frame = drawFrame();
        ASSERT_FALSE(frame.empty());
        EXPECT_GT(gl_->getHalfCopyUploads(), copiesBefore);

        // Bilinear sampling of the full picture at each pixel centre well inside the quad.
        const float left = c.origin.x / 10, top = (c.origin.y + c.h * 5.0f) / 10;
        int worst = 0;
        for (int py = 0; py < kFrameHigh; ++py) {
            for (int px = 0; px < kFrameWide; ++px) {
                const float cx = px + 0.5f, cyUp = kFrameHigh - py - 0.5f;
                const float tx = (cx - left) * 2, ty = (top - cyUp) * 2;
                if (tx < 1 || ty < 1 || tx > c.w - 1 || ty > c.h - 1) continue;
                const float fx = tx - 0.5f, fy = ty - 0.5f;
                const int x0 = static_cast<int>(std::floor(fx)),
                          y0 = static_cast<int>(std::floor(fy));
                const float ax = fx - x0, ay = fy - y0;
                auto texel = [&](int x, int y, int k) {
                    return static_cast<float>(
                        picture.pixel(std::clamp(x, 0, c.w - 1), std::clamp(y, 0, c.h - 1))[k]);
                };
                for (int k = 0; k < 3; ++k) {
                    const float top0 =
                        texel(x0, y0, k) + (texel(x0 + 1, y0, k) - texel(x0, y0, k)) * ax;
                    const float bot0 = texel(x0, y0 + 1, k) +
                                       (texel(x0 + 1, y0 + 1, k) - texel(x0, y0 + 1, k)) * ax;
                    const float want = top0 + (bot0 - top0) * ay;
                    worst = std::max(
                        worst, static_cast<int>(std::fabs(frame.pixel(px, py)[k] - want) + 0.5f));
                }
            }
        }
        EXPECT_LE(worst, 2);

        // The same picture half transparent lets the backdrop through.
        scene().getChildren().back()->setOpacity(128);
        const Image faded = drawFrame();
        const Vec2 middle(c.origin.x + c.w * 2.5f, c.origin.y + c.h * 2.5f);
        const uint8_t *shown = at(frame, middle), *mixed = at(faded, middle);
        const float keep = 128 / 255.0f;
        const Color4B expected(static_cast<uint8_t>(shown[0] * keep + 0.5f),
                               static_cast<uint8_t>(shown[1] * keep + 0.5f),
                               static_cast<uint8_t>(shown[2] * keep + 255 * (1 - keep) + 0.5f),
                               255);
        EXPECT_TRUE(colorNear(mixed, expected, 3)) << "half over the blue backdrop";
    }
}

TEST(GLRendererScale, HalfScaleMeansHalfADesignUnitPerPixelOrLessOnBothAxes) {
    struct Case {
        float x, y;
        bool half;
    };
    const Case cases[] = {
        {0.5f, 0.5f, true},     // the 540 x 960 window of the 1080 x 1920 design
        {0.1f, 0.1f, true},     // smaller still
        {0.5004f, 0.5f, true},  // a pixel's rounding off the exact half
        {0.51f, 0.5f, false},   // a little larger: the full picture shows more
        {0.5f, 0.6f, false},    // either axis counts
        {1.0f, 1.0f, false},    // fullscreen
        {0.0f, 0.0f, false},    // nothing shown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HalfScale::isHalfScale(c.x, c.y), c.half) << c.x << " x " << c.y;
    }
}

// In a window at half scale or less a file picture draws from its box-filtered half-size copy
// under any quad, and its full picture is not kept on the GPU; pictures made in memory (labels)
// keep their full size. A larger window brings the full picture back on its next use, and half
// scale again lets it go.
TEST_F(GLRendererTest, FilePicturesDrawAtTheWindowsScale) {
    // Within every 2 x 2 block one column black and one white: the halved copy is mid grey
    // where the full picture shows stripes.
    Image stripes(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = stripes.pixel(x, y);
            p[0] = p[1] = p[2] = x % 2 ? 255 : 0;
            p[3] = 255;
        }
    }
    ASSERT_TRUE(stripes.savePng(tempDir() + "/stripes.png"));
    FileUtils::getInstance()->addSearchPath(tempDir(), true);
    auto file = TextureCache::getInstance()->addImage("stripes.png");
    ASSERT_NE(file, nullptr);
    auto made = Texture::create(stripes);

    // Both magnified far beyond one pixel per texel, side by side; column 6 of each lies
    // on its picture's first, black texel column.
    auto frame = [&](Size visible) {
        const float half = visible.width / 2;
        const Quad left = makeQuad(AffineTransform::identity(), Rect(0, 0, half, visible.height),
                                   Rect(0, 0, 1, 1), kWhite);
        const Quad right = makeQuad(AffineTransform::identity(),
                                    Rect(half, 0, half, visible.height), Rect(0, 0, 1, 1), kWhite);
        gl_->requestPixels();
        gl_->beginFrame(Color4F(0, 0, 1, 1), visible, Size(kFrameWide, kFrameHigh));
        gl_->drawQuads(file, &left, 1, BlendMode::Normal, nullptr);
        gl_->drawQuads(made, &right, 1, BlendMode::Normal, nullptr);
        gl_->endFrame();
        return gl_->readFramePixels().value_or(Image());
    };
    const Color4B grey{128, 128, 128, 255};
    const Size halfScale(1080, 1920), fullScale(kFrameWide, kFrameHigh);

    uint64_t copies = gl_->getHalfCopyUploads();
    Image shown = frame(halfScale);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(colorNear(shown.pixel(6, 90), grey, 2)) << "file picture, half scale";
    EXPECT_TRUE(colorNear(shown.pixel(54 + 6, 90), kBlack, 10)) << "picture made in memory";
    EXPECT_GT(gl_->getHalfCopyUploads(), copies);
    EXPECT_NE(file->backend.version, file->getVersion()) << "no full picture on the GPU";
    EXPECT_FALSE(file->hasPixelsInMemory());

    shown = frame(fullScale);
    EXPECT_TRUE(colorNear(shown.pixel(6, 90), kBlack, 10)) << "file picture, full scale";
    EXPECT_EQ(file->backend.version, file->getVersion());

    copies = gl_->getHalfCopyUploads();
    shown = frame(halfScale);
    EXPECT_TRUE(colorNear(shown.pixel(6, 90), grey, 2)) << "file picture, half scale again";
    EXPECT_GT(gl_->getHalfCopyUploads(), copies);
    EXPECT_NE(file->backend.version, file->getVersion());
    EXPECT_FALSE(file->hasPixelsInMemory());
}

// At half scale a file picture placed mid-pixel on the half-size grid draws from its one
// halved copy texel for pixel, shifted by half a pixel instead of blurred: every pixel is
// exactly one block's colour, and neighbouring pixels show neighbouring blocks (none skipped
// or doubled).
TEST_F(GLRendererTest, FilePicturePlacedMidPixelAtHalfScaleStaysSharp) {
    constexpr int kW = 16, kH = 8;
    auto file = testsupport::blockPicture(tempDir(), kW, kH);
    ASSERT_NE(file, nullptr);
    fillBackdrop(kBlue);
    // 5 design units a texel make half a pixel; 205 puts the picture's edge mid-pixel.
    scene().addChild(spriteAt(file, Rect(205, 405, kW * 5.0f, kH * 5.0f)));
    const Image frame = drawFrame();
    ASSERT_FALSE(frame.empty());

    int checked = 0;
    for (int py = 0; py < kFrameHigh; ++py) {
        int lastBlock = -1;
        for (int px = 0; px < kFrameWide; ++px) {
            // Pixel centres inside the picture: x in 20.5 .. 28.5, y (up) in 40.5 .. 44.5.
            const float cx = px + 0.5f, cyUp = kFrameHigh - py - 0.5f;
            if (cx <= 20.5f || cx >= 28.5f || cyUp <= 40.5f || cyUp >= 44.5f) continue;
            const uint8_t* p = frame.pixel(px, py);
            ASSERT_EQ(p[2], 100) << px << ", " << py;
            ASSERT_EQ(p[0] % 30, 0) << "a blend of two blocks at " << px << ", " << py;
            ASSERT_EQ(p[1] % 60, 0) << "a blend of two blocks at " << px << ", " << py;
            const int block = p[0] / 30;
            if (lastBlock >= 0) {
                EXPECT_EQ(block, lastBlock + 1) << px << ", " << py;
            }
            lastBlock = block;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 7 * 3);
    EXPECT_NE(file->backend.version, file->getVersion()) << "no full picture on the GPU";
}

// Frames drawn in parts over the kept picture (the canvas, or a window that keeps it) must
// come out exactly as the same frames drawn whole.
TEST_F(GLRendererTest, FramesDrawnInPartsMatchTheSameFramesDrawnWhole) {
    for (const bool windowKeeps : {false, true}) {
        SCOPED_TRACE(windowKeeps ? "the window keeps the picture" : "a canvas keeps it");
        gl_->setWindowKeepsPicture(windowKeeps);
        FrameRecorder recorder(*gl_);
        director().setRenderer(&recorder);
        expectPartsMatchWhole(
            scene(), recorder,
            [&] {
                gl_->requestPixels();
                advanceFrames(1);
                return gl_->readFramePixels().value_or(Image());
            },
            kFrameWide, kFrameHigh);
        director().setRenderer(gl_.get());
    }
    gl_->setWindowKeepsPicture(false);
}
