/*
 * Checks that a recorder placed between the director and a renderer passes on no more drawing than
 * the picture needs. The first fixture puts it before the headless renderer and compares counts of
 * drawn frames, or the pixels of a frame drawn through it with those of the same scene drawn
 * directly. The second puts it before a target that says it keeps its picture and notes whether a
 * frame came whole or in parts. Both fixtures step the director's frames and take the recorder out
 * again before the base teardown. Many checks run in sequence on one scene, so the order of their
 * steps matters.
 */
#include "engine/render/FrameRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/LayerColor.h"
#include "engine/sprite/Sprite.h"
#include "engine/text/Label.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Image solid(uint8_t r, uint8_t g, uint8_t b) {
    Image img(4, 4);
    // Four bytes make a pixel; alpha is 255 throughout, so a sprite of this image can hide what
    // lies under it.
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = 255;
    }
    return img;
}

class FrameRecorderTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        director().setRenderer(&recorder_);
        texture_ = Texture::create(solid(200, 40, 40));
        sprite_ = Sprite::createWithTexture(texture_);
        sprite_->setPosition(300, 400);
        scene().addChild(sprite_);
        label_ = Label::createWithTTF("120", kSans, 40);
        // Without the font file this stops the setup, and GoogleTest then does not run the test
        // body.
        ASSERT_NE(label_, nullptr);
        label_->setPosition(500, 900);
        scene().addChild(label_);
    }
    void TearDown() override {
        // The recorder is a member of the fixture, so the director has to let go of it before it
        // is destroyed.
        director().setRenderer(nullptr);
        HeadlessAppTest::TearDown();
    }
    // Frames that reached the headless renderer out of `frames` stepped.
    int drawnOf(int frames) {
        // The counter runs on for the recorder's whole life, so only the difference belongs to
        // these frames.
        const uint64_t before = recorder_.getFramesDrawn();
        advanceFrames(frames);
        return static_cast<int>(recorder_.getFramesDrawn() - before);
    }

    // Built with the fixture, before SetUp runs, so the base class must be able to hand out its
    // renderer by then.
    FrameRecorder recorder_{renderer()};
    RefPtr<Texture> texture_;
    RefPtr<Sprite> sprite_;
    RefPtr<Label> label_;
};

TEST_F(FrameRecorderTest, AStillSceneIsDrawnOnce) {
    EXPECT_EQ(drawnOf(1), 1);
    EXPECT_EQ(drawnOf(30), 0);
    EXPECT_FALSE(recorder_.wasLastFrameDrawn());
    // The director's counts still describe the picture on screen.
    EXPECT_EQ(recorder_.getFrameQuadCount(), 2u);
    EXPECT_GE(recorder_.getFramesSkipped(), 30u);

    recorder_.invalidate();  // the window lost its picture
    // Only the first of the three frames is drawn; one invalidate does not keep the recorder
    // drawing.
    EXPECT_EQ(drawnOf(3), 1);
}

TEST_F(FrameRecorderTest, EveryKindOfVisibleChangeIsDrawn) {
    auto glow = ShaderProgram::createWithSources("void main() {}", "void main() {}");
    ASSERT_NE(glow, nullptr);
    // Held here so that the layer outlives its removal and both child entries can use it.
    auto shade = LayerColor::create(Color4B(0, 0, 0, 80));
    // The entries run in order on one scene and build on each other. The new pixels must come
    // before the other texture, since afterwards the sprite no longer shows texture_, and the
    // uniform counts only once the shader is set on the sprite.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"position", [&] { sprite_->setPosition(301, 400); }},
        {"rotation", [&] { sprite_->setRotation(10); }},
        {"scale", [&] { sprite_->setScale(1.5f); }},
        {"opacity", [&] { sprite_->setOpacity(100); }},
        {"colour", [&] { sprite_->setColor(Color3B(0, 255, 0)); }},
        {"hidden", [&] { sprite_->setVisible(false); }},
        {"shown", [&] { sprite_->setVisible(true); }},
        {"z order", [&] { sprite_->setLocalZOrder(5); }},
        {"new pixels in the same texture", [&] { texture_->replacePixels(solid(0, 0, 255)); }},
        {"another texture", [&] { sprite_->setTexture(Texture::create(solid(9, 9, 9))); }},
        {"label text", [&] { label_->setString("121"); }},
        {"label colour", [&] { label_->setTextColor(Color4B(255, 0, 0, 255)); }},
        {"child added", [&] { scene().addChild(shade); }},
        {"child removed", [&] { shade->removeFromParent(); }},
        {"shader set", [&] { sprite_->setShaderProgram(glow); }},
        {"shader uniform", [&] { glow->setUniformFloat("u_time", 0.5f); }},
        {"clear colour", [&] { director().setClearColor(Color4F(0.2f, 0, 0, 1)); }},
    };
    // Draws the starting scene and lets it settle, so that the next drawn frame can only come from
    // a change.
    ASSERT_EQ(drawnOf(2), 1);
    for (const auto& [name, change] : changes) {
        change();
        EXPECT_EQ(drawnOf(1), 1) << name;
        // A change must cost one frame and no more: a recorder that kept drawing would pass the
        // check above but fail here.
        EXPECT_EQ(drawnOf(2), 0) << "after " << name;
    }
}

TEST_F(FrameRecorderTest, AnimationsDrawEveryFrameAndStopDrawingWhenDone) {
    ASSERT_EQ(drawnOf(2), 1);
    sprite_->runAction(MoveBy::create(0.5f, Vec2(120, 0)));
    // The first 20 frames must lie within the half second and 40 must outlast it, so these counts
    // lean on the frame step. At 1/60 s, for example, the move takes 30 frames.
    EXPECT_EQ(drawnOf(20), 20);
    // The count is not checked, because some of these frames are drawn and some are not.
    drawnOf(20);  // the move ends
    EXPECT_EQ(drawnOf(10), 0);

    ParticleConfig sparks;
    sparks.emissionRate = 240;  // some on the first frame already
    sparks.duration = 0.2f;
    sparks.life = 0.3f;
    auto particles = ParticleSystem::createWithConfig(sparks);
    ASSERT_NE(particles, nullptr);
    particles->setPosition(540, 960);
    scene().addChild(particles);
    // Emission stops after 0.2 s, but the last particles live 0.3 s more, so something still moves
    // until about 0.5 s.
    EXPECT_EQ(drawnOf(20), 20);
    drawnOf(60);  // emitted, lived and gone
    EXPECT_EQ(drawnOf(10), 0);
}

TEST_F(FrameRecorderTest, CapturesDrawAnUnchangedScene) {
    ASSERT_EQ(drawnOf(2), 1);
    const std::string path = tempDir() + "/still.png";
    EXPECT_TRUE(director().captureNow(path));
    EXPECT_TRUE(std::filesystem::exists(path));

    bool written = false;
    // The answer comes through the callback during a later frame, so a still scene has to be drawn
    // once more for it. The callback writes to a local, which is in scope while that frame runs.
    director().captureScreen(tempDir() + "/next.png",
                             [&](bool ok, const std::string&) { written = ok; });
    EXPECT_EQ(drawnOf(1), 1);
    EXPECT_TRUE(written);
}

}  // namespace

// The headless renderer paints a capture with and without the recorder in between: leaving out
// what would not show must not change a single pixel.
TEST_F(FrameRecorderTest, LeavingOutHiddenQuadsKeepsThePicture) {
    Image page(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = page.pixel(x, y);
            // Each texel gets its own colour, so a shifted or wrongly cut quad changes the pixels
            // compared.
            p[0] = static_cast<uint8_t>(x * 30), p[1] = static_cast<uint8_t>(y * 30), p[2] = 90;
            p[3] = 255;
        }
    }
    auto opaque = Texture::create(page);
    // A single texel of alpha 100 is what sets the second texture apart: it may no longer count as
    // hiding what lies under it.
    page.pixel(3, 3)[3] = 100;
    auto holed = Texture::create(page);
    auto place = [&](RefPtr<Texture> t, Rect r, float degrees = 0) {
        auto s = Sprite::createWithTexture(std::move(t));
        // The page is 8 texels wide, so a 300 unit rectangle at (100, 100) gives the position
        // (250, 250) and a scale of 37.5.
        s->setPosition(r.getMidX(), r.getMidY());
        s->setScaleX(r.size.width / 8);
        s->setScaleY(r.size.height / 8);
        s->setRotation(degrees);
        scene().addChild(s);
        return s;
    };
    // Under the backdrop: hidden. On it: a see-through page, a turned opaque one, and a cover
    // over part of the sprite and the label of the fixture.
    place(opaque, Rect(100, 100, 300, 300));
    place(opaque, Rect(0, 0, 1080, 1920));
    place(holed, Rect(200, 1200, 400, 400));
    place(opaque, Rect(600, 1300, 300, 300), 30);
    place(holed, Rect(150, 150, 200, 200))->setOpacity(0);
    // Both were added in SetUp, before the backdrop; at the same z order the backdrop would be
    // drawn over them.
    sprite_->setLocalZOrder(1);
    label_->setLocalZOrder(1);
    place(opaque, Rect(250, 350, 101, 99))->setLocalZOrder(2);

    auto capture = [&] {
        // Asked before the frame is stepped, and of whichever renderer the director has now, so
        // with the recorder installed the request passes through it. The pixels are read from the
        // headless renderer in both runs.
        director().getRenderer()->requestPixels();
        advanceFrames(1);
        return renderer().readFramePixels();
    };
    auto withRecorder = capture();
    EXPECT_GE(recorder_.getLastFrameCulled(), 2u);  // the page under the backdrop, the clear one
    // The scene stays as it is, so the second capture differs only in having no recorder on the
    // way.
    director().setRenderer(&renderer());
    auto direct = capture();
    ASSERT_TRUE(withRecorder && direct);
    EXPECT_TRUE(withRecorder->rgba == direct->rgba);
}

TEST_F(FrameRecorderTest, CuttingTheBackdropAroundAFramedPictureKeepsThePicture) {
    // A smooth gradient backdrop, and a picture opaque inside a clear ring with a sprite
    // under its inside: the backdrop is drawn in parts around it, the sprite not at all.
    Image grad(64, 64), frame(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = grad.pixel(x, y);
            // The largest value is 63 x 4 = 252, so the gradient does not wrap around in a byte.
            p[0] = static_cast<uint8_t>(x * 4), p[1] = static_cast<uint8_t>(y * 4), p[2] = 70;
            p[3] = 255;
            uint8_t* q = frame.pixel(x, y);
            // Texels 6 to 57 both ways are opaque, a block of 52 x 52 within a ring 6 texels wide.
            const bool inside = x >= 6 && y >= 6 && x < 58 && y < 58;
            q[0] = 20, q[1] = static_cast<uint8_t>(x * 3), q[2] = static_cast<uint8_t>(y * 3);
            // The ring's alpha runs from 0 at the left to 126 at the right, so the backdrop shows
            // through it and must still be drawn there.
            q[3] = inside ? 255 : static_cast<uint8_t>(x * 2);
        }
    }
    auto place = [&](const Image& img, Rect r) {
        auto s = Sprite::createWithTexture(Texture::create(img));
        s->setPosition(r.getMidX(), r.getMidY());
        s->setScaleX(r.size.width / img.width);
        s->setScaleY(r.size.height / img.height);
        scene().addChild(s);
        return s;
    };
    // The sprite of the fixture was added earlier at z order 0, so the backdrop needs a lower one
    // to lie beneath it.
    place(grad, Rect(0, 0, 1080, 1920))->setLocalZOrder(-1);
    sprite_->setPosition(540, 960);
    // A texel is 811 / 64, about 12.7, units wide and 1333 / 64, about 20.8, high, so the opaque
    // part does not begin on a whole unit: its left edge is near 213 and its right edge near 872.
    // The sprite at (540, 960) is well inside.
    place(frame, Rect(137, 211, 811, 1333))->setLocalZOrder(2);

    auto capture = [&] {
        director().getRenderer()->requestPixels();
        advanceFrames(1);
        return renderer().readFramePixels();
    };
    auto withRecorder = capture();
    EXPECT_GE(recorder_.getLastFrameCulled(), 1u);  // the sprite
    director().setRenderer(&renderer());
    auto direct = capture();
    ASSERT_TRUE(withRecorder && direct);
    EXPECT_TRUE(withRecorder->rgba == direct->rgba);
}

namespace {

// A target that keeps its picture, noting what each frame asks of it.
class KeepingRenderer : public NullRenderer {
public:
    bool keepsPicture() const override { return true; }
    void beginFrame(Color4F c, Size v, Size f) override { start(c, v, f, true); }
    void beginPartialFrame(Color4F c, Size v, Size f) override { start(c, v, f, false); }
    // Boxes add up over a frame; start() empties the list, so it must run first.
    void redrawOnly(const PixelBox& part) override { parts.push_back(part); }
    void drawQuads(const Texture* t, const Quad* q, size_t n, BlendMode b,
                   const ShaderProgram* p) override {
        NullRenderer::drawQuads(t, q, n, b, p);
        // Kept only to be compared by address, and may be null for quads without a texture.
        textures.push_back(t);
    }

    bool whole = false;
    std::vector<PixelBox> parts;
    std::vector<const Texture*> textures;  // of every submission, all passes

private:
    void start(Color4F c, Size v, Size f, bool isWhole) {
        // Partial frames also go to the base class as an ordinary beginFrame, so its own
        // bookkeeping sees every frame begin and only the flag tells the two kinds apart.
        NullRenderer::beginFrame(c, v, f);
        whole = isWhole;
        parts.clear();
        textures.clear();
    }
};

class FramePartsTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        director().setRenderer(&recorder_);
        backdrop_ = LayerColor::create(Color4B(20, 30, 40, 255));
        scene().addChild(backdrop_);
        mover_ = square(Color3B(200, 40, 40), Rect(100, 100, 100, 100));
        still_ = square(Color3B(40, 200, 40), Rect(700, 1500, 200, 200));
    }
    void TearDown() override {
        director().setRenderer(nullptr);
        HeadlessAppTest::TearDown();
    }
    RefPtr<Sprite> square(Color3B c, Rect r) {
        // Each square gets a texture of its own, which lets a test tell from the noted pointers
        // whether that square was drawn.
        auto s = Sprite::createWithTexture(Texture::create(solid(c.r, c.g, c.b)));
        // With the anchor at the corner, the position is the rectangle's origin and not its
        // middle.
        s->setAnchorPoint(Vec2());
        s->setPosition(r.origin);
        s->setScaleX(r.size.width / 4);
        s->setScaleY(r.size.height / 4);
        scene().addChild(s);
        return s;
    }
    // The headless frame is 1080 x 1920 pixels, one a design unit.
    static bool covered(const std::vector<PixelBox>& parts, Rect r) {
        const PixelBox want{static_cast<int>(r.getMinX()), static_cast<int>(r.getMinY()),
                            static_cast<int>(r.getMaxX()), static_cast<int>(r.getMaxY())};
        for (const PixelBox& p : parts) {
            // One part has to hold the whole rectangle; several that cover it together are not
            // accepted.
            if (p.contains(want)) return true;
        }
        return false;
    }
    static long area(const std::vector<PixelBox>& parts) {
        long a = 0;
        // Overlapping parts are counted twice, so the sum is never less than the area really
        // redrawn.
        for (const PixelBox& p : parts) a += p.area();
        return a;
    }

    // Must stay declared before recorder_, which is built on it: members are built in this order
    // and destroyed in reverse.
    KeepingRenderer target_;
    FrameRecorder recorder_{target_};
    RefPtr<LayerColor> backdrop_;
    RefPtr<Sprite> mover_, still_;
};

TEST_F(FramePartsTest, OnlyWhatChangedIsRedrawnWithWhatReachesIt) {
    advanceFrames(1);
    ASSERT_TRUE(target_.whole);  // nothing to draw over yet

    struct Case {
        const char* what;
        std::function<void()> change;
        Rect mustCover;  // old and new place of what changed
    };
    auto extra = LayerColor::create(Color4B(255, 255, 0, 255), 50, 60);
    extra->setPosition(900, 100);
    // Each case starts from the scene the last one left. The move takes the square from 100..200
    // to 150..250 across and from 100..200 to 120..220 up, so both places together span 150 x 120
    // from (100, 100); the later cases expect the square at (150, 120).
    const Case cases[] = {
        {"moved", [&] { mover_->setPosition(150, 120); }, Rect(100, 100, 150, 120)},
        {"turned pixels", [&] { mover_->getTexture()->replacePixels(solid(1, 2, 3)); },
         Rect(150, 120, 100, 100)},
        {"faded", [&] { mover_->setOpacity(90); }, Rect(150, 120, 100, 100)},
        {"added", [&] { scene().addChild(extra); }, Rect(900, 100, 50, 60)},
        {"removed", [&] { extra->removeFromParent(); }, Rect(900, 100, 50, 60)},
    };
    for (const Case& c : cases) {
        c.change();
        advanceFrames(1);
        EXPECT_FALSE(target_.whole) << c.what;
        EXPECT_TRUE(covered(target_.parts, c.mustCover)) << c.what;
        // Far less than the frame, and the square at rest is not drawn again.
        EXPECT_LT(area(target_.parts), 1080L * 1920 / 10) << c.what;
        EXPECT_EQ(
            std::count(target_.textures.begin(), target_.textures.end(), still_->getTexture()), 0)
            << c.what;
        EXPECT_FALSE(target_.parts.empty()) << c.what;
    }
}

TEST_F(FramePartsTest, FramesThatChangeEverywhereOrLostThePictureAreDrawnWhole) {
    advanceFrames(1);
    const std::vector<std::pair<const char*, std::function<void()>>> wholes = {
        {"clear colour", [&] { director().setClearColor(Color4F(0.5f, 0, 0, 1)); }},
        {"window size", [&] { director().setFrameSize(Size(540, 960)); }},
        {"picture lost", [&] { recorder_.invalidate(); }},
        {"all of the picture", [&] { backdrop_->setColor(Color3B(90, 30, 40)); }},
    };
    for (const auto& [what, change] : wholes) {
        // The small move gives an ordinary frame drawn in part, which sets the target's flag back
        // to false. Otherwise the flag left by an earlier whole frame could satisfy the check
        // below.
        mover_->setPosition(mover_->getPosition() + Vec2(1, 0));  // something to draw
        advanceFrames(1);
        change();
        advanceFrames(1);
        EXPECT_TRUE(target_.whole) << what;
        // Even a whole frame is reported as a part: one box, not an empty list.
        ASSERT_EQ(recorder_.getLastFrameParts().size(), 1u) << what;
    }
}

}  // namespace
