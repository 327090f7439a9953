/*
 * Runs ParticleSystem through simulated frames and compares what it reports with the quads it
 * draws. A recording renderer is handed to the director, so a test can follow a configuration
 * through emission and ageing to the geometry of the last frame. Configurations are either built
 * in code or read from description files written to the temporary folder. The tests cover
 * lifetime, the pool limit, repeatability by seed, emitter movement, bad input and texture lookup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

// Keeps what each frame submitted, to look at the quads themselves.
class RecordingRenderer : public NullRenderer {
public:
    // One submission. The texture pointer owns nothing and serves to check identity; the quads are
    // a copy.
    struct Call {
        const Texture* texture;
        BlendMode blend;
        std::vector<Quad> quads;
    };

    // Clearing here leaves only the latest frame in calls, however many frames a test advances.
    // The base call keeps the inherited counting going, which getFrameBatchCount() relies on.
    void beginFrame(Color4F clear, Size visible, Size pixels) override {
        NullRenderer::beginFrame(clear, visible, pixels);
        calls.clear();
    }
    void drawQuads(const Texture* t, const Quad* q, size_t n, BlendMode b,
                   const ShaderProgram* p) override {
        NullRenderer::drawQuads(t, q, n, b, p);
        calls.push_back({t, b, std::vector<Quad>(q, q + n)});
    }

    std::vector<Call> calls;
};

// The midpoint of a diagonal is the centre of a rectangle even when it is rotated.
Vec2 centreOf(const Quad& q) {
    return Vec2((q.tl.x + q.br.x) / 2, (q.tl.y + q.br.y) / 2);
}

class ParticleSystemTest : public testsupport::HeadlessAppTest {
protected:
    // The base set-up comes first, so the recorder is the renderer in place when the test starts.
    // The search path lets create() find files by the names given to writeFile().
    void SetUp() override {
        HeadlessAppTest::SetUp();
        director().setRenderer(&recorder_);
        FileUtils::getInstance()->addSearchPath(tempDir());
    }

    // Both caches are shared instances, so a frame registered by one test would otherwise still be
    // there in the next.
    void TearDown() override {
        HeadlessAppTest::TearDown();
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
    }

    // Particles that stay where they are born, for as long as a test needs.
    static ParticleConfig still() {
        ParticleConfig c;
        c.speed = 0;
        c.life = 100;
        c.startSize = 10;
        return c;
    }

    // Returns a plain pointer: the parent holds the reference that keeps the system alive. A test
    // that lets the system leave its parent and still reads it needs its own RefPtr first.
    ParticleSystem* add(const ParticleConfig& c, Vec2 at = Vec2(540, 960), Node* parent = nullptr) {
        auto s = ParticleSystem::createWithConfig(c);
        s->setPosition(at);
        (parent ? *parent : scene()).addChild(s);
        return s.get();
    }

    // Binary mode keeps the bytes as given, including a zero byte. The temporary stream closes at
    // the end of the statement, so the file is complete before create() reads it. Folders in the
    // name must already exist.
    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(tempDir() + "/" + name, std::ios::binary) << text;
    }

    // The quads of the last frame, which must have come in one submission.
    std::vector<Quad> drawn() {
        // A frame that submits nothing gives an empty vector. More than one submission fails the
        // test without stopping it.
        EXPECT_LE(recorder_.calls.size(), 1u);
        return recorder_.calls.empty() ? std::vector<Quad>() : recorder_.calls[0].quads;
    }

    RecordingRenderer recorder_;
};

// Emission ends at 0.5 s and the last particle lives 1 s more, so removal is due at 1.5 s, which
// is frame 90 at 60 frames per second.
TEST_F(ParticleSystemTest, FiniteSystemLeavesItsParentOnTheFrameItsLastParticleDies) {
    for (bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove ? "auto-remove" : "staying");
        ParticleConfig c = still();
        c.duration = 0.5f;
        c.life = 1;
        c.emissionRate = 20;
        // This reference keeps the system readable after the scene has let go of it.
        RefPtr<ParticleSystem> sys(add(c));
        sys->setAutoRemoveOnFinish(autoRemove);

        advance(0.5);
        EXPECT_FALSE(sys->isActive());
        EXPECT_GT(sys->getParticleCount(), 0u);
        EXPECT_EQ(sys->getParent(), &scene());

        // The last particle was born at 0.5 s and lives 1 s.
        int frame = 30;
        size_t before = sys->getParticleCount();
        // On exit, before holds the count just ahead of the removing frame. Without auto-remove
        // the parent stays, so the loop runs on to frame 200, well past the last death.
        while (frame < 200 && sys->getParent()) {
            before = sys->getParticleCount();
            advanceFrames(1);
            ++frame;
        }
        if (autoRemove) {
            EXPECT_EQ(sys->getParent(), nullptr);
            EXPECT_FALSE(sys->isRunning());
            EXPECT_GT(before, 0u);  // it had particles until that very frame
            EXPECT_EQ(sys->getParticleCount(), 0u);
            EXPECT_NEAR(frame, 90, 1);
        } else {
            EXPECT_EQ(sys->getParent(), &scene());
            EXPECT_EQ(sys->getParticleCount(), 0u);
            sys->removeFromParent();
        }
    }
}

TEST_F(ParticleSystemTest, EndlessSystemKeepsGoingUntilStopped) {
    ParticleConfig c = still();
    c.life = 0.5f;
    c.emissionRate = 30;
    RefPtr<ParticleSystem> sys(add(c));
    sys->setAutoRemoveOnFinish(true);

    advance(30);
    EXPECT_TRUE(sys->isActive());
    EXPECT_EQ(sys->getParent(), &scene());
    EXPECT_NEAR(static_cast<double>(sys->getParticleCount()), 15, 2);  // rate * life

    sys->stopSystem();
    advance(0.25);
    EXPECT_GT(sys->getParticleCount(), 0u);
    EXPECT_EQ(sys->getParent(), &scene());
    advance(0.3);
    EXPECT_EQ(sys->getParent(), nullptr);

    sys->resetSystem();
    EXPECT_TRUE(sys->isActive());
    EXPECT_EQ(sys->getParticleCount(), 0u);
}

// At 10000 a second one frame asks for about 166 particles, far more than the pool of 25. A life
// of 0.2 s makes the pool turn over several times in 120 frames, so refilling is tested too.
TEST_F(ParticleSystemTest, CountNeverExceedsThePool) {
    ParticleConfig c = still();
    c.maxParticles = 25;
    c.emissionRate = 10000;
    c.life = 0.2f;
    ParticleSystem* sys = add(c);
    size_t most = 0;
    for (int i = 0; i < 120; ++i) {
        advanceFrames(1);
        ASSERT_LE(sys->getParticleCount(), 25u);
        ASSERT_EQ(drawn().size(), sys->getParticleCount());
        most = std::max(most, sys->getParticleCount());
    }
    // Needed because the checks in the loop would also pass for a system that emits nothing.
    EXPECT_EQ(most, 25u);

    // Shrinking the pool drops the surplus at once, without waiting for particles to die.
    sys->setTotalParticles(10);
    EXPECT_EQ(sys->getParticleCount(), 10u);
    advance(1);
    EXPECT_EQ(sys->getParticleCount(), 10u);
    sys->setTotalParticles(1000000);
    EXPECT_EQ(sys->getTotalParticles(), ParticleConfig::kMaxParticlesLimit);
}

TEST_F(ParticleSystemTest, SameSeedGivesTheSameParticles) {
    // Everything that can vary does, in both modes.
    ParticleConfig c;
    c.maxParticles = 200;
    c.emissionRate = 90;
    c.life = 1.5f;
    c.lifeVariance = 0.5f;
    c.angleVariance = 180;
    c.positionVariance = Vec2(40, 20);
    c.startSizeVariance = 6;
    c.endSize = 2;
    c.endSizeVariance = 1;
    c.startSpinVariance = 90;
    c.startColorVariance = Color4F(0.3f, 0.3f, 0.3f, 0);
    c.speedVariance = 50;
    c.gravity = Vec2(0, -200);
    c.radialAccelVariance = 30;
    c.tangentialAccelVariance = 30;
    c.startRadius = 50;
    c.startRadiusVariance = 20;
    c.rotatePerSecond = 90;
    c.rotatePerSecondVariance = 45;

    // Captures c by reference, so the mode set in the loop below reaches each run. Seeding comes
    // before add(), so that all draws of the new system follow it.
    auto run = [&](uint32_t seed) {
        Random::shared().seed(seed);
        ParticleSystem* sys = add(c);
        advanceFrames(80);
        std::vector<float> out;
        for (const Quad& q : drawn()) {
            for (const Vertex& v : {q.tl, q.bl, q.tr, q.br}) {
                out.insert(out.end(), {v.x, v.y, float(v.color.r), float(v.color.a)});
            }
        }
        // Left in the scene, this system would draw alongside the next one and spoil the
        // comparison.
        sys->removeFromParent();
        return out;
    };
    for (auto mode : {ParticleConfig::Mode::Gravity, ParticleConfig::Mode::Radius}) {
        SCOPED_TRACE(mode == ParticleConfig::Mode::Gravity ? "gravity" : "radius");
        c.mode = mode;
        const auto first = run(7);
        // Each quad gives 4 corners of 4 numbers, so this asks for more than 50 live particles.
        EXPECT_GT(first.size(), 50u * 16);
        EXPECT_EQ(run(7), first);
        EXPECT_NE(run(8), first);  // the draws really come from the shared generator
    }
}

// Free particles stay where they were born, at 50 + 100 = 150 on both axes. Relative ones follow
// emitter and parent to (600 + 100, 300 + 100) = (700, 400).
TEST_F(ParticleSystemTest, FreeParticlesStayBehindRelativeOnesFollowTheEmitter) {
    struct Case {
        ParticleConfig::PositionType type;
        Vec2 expected;  // world centre after emitter and parent have moved
    };
    const Case cases[] = {
        {ParticleConfig::PositionType::Free, Vec2(150, 150)},
        {ParticleConfig::PositionType::Relative, Vec2(700, 400)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type == ParticleConfig::PositionType::Free ? "free" : "relative");
        auto holder = Node::create();
        holder->setPosition(50, 50);
        scene().addChild(holder);
        ParticleConfig c = still();
        c.positionType = k.type;
        c.maxParticles = 5;
        // About 16 are due in the first frame, enough to fill the pool of 5 before anything moves.
        c.emissionRate = 1000;
        ParticleSystem* sys = add(c, Vec2(100, 100), holder.get());

        advanceFrames(1);
        sys->stopSystem();
        ASSERT_EQ(sys->getParticleCount(), 5u);
        for (const Quad& q : drawn()) EXPECT_TRUE(centreOf(q).fuzzyEquals(Vec2(150, 150), 1e-3f));

        sys->setPosition(600, 300);
        holder->setPosition(100, 100);
        advanceFrames(1);
        const auto quads = drawn();
        ASSERT_EQ(quads.size(), 5u);
        for (const Quad& q : quads) {
            EXPECT_TRUE(centreOf(q).fuzzyEquals(k.expected, 1e-3f))
                << centreOf(q).x << ", " << centreOf(q).y;
            EXPECT_FLOAT_EQ(q.br.x - q.tl.x, 10.0f);
        }
        holder->removeFromParent();
    }
}

// A damaged text, or one whose top level is not an object, must give null. An object with nothing
// usable in it loads with the defaults.
TEST_F(ParticleSystemTest, DamagedDescriptionsFailCleanlyOrFallBackToDefaults) {
    // Nesting this deep would exhaust the stack of a parser that recursed without a limit.
    // Properly closed under an unknown key, it must still load.
    const std::string deep(200000, '[');
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    };
    // 1e400 is beyond the range of a double. The binary text is given its length of 5, since a
    // plain literal would end at its leading zero byte.
    const Case cases[] = {
        {"empty.plist", "", false},
        {"prose.plist", "sparks, lots of them", false},
        {"truncated.plist", R"({"maxParticles": 20, "life": )", false},
        {"array.plist", "[1, 2, 3]", false},
        {"number.plist", "42", false},
        {"deep_array.plist", deep, false},
        {"too_big.plist", R"({"life": 1e400})", false},
        {"binary.plist", std::string("\x00\xff\xfe{\x01", 5), false},
        {"empty_object.plist", "{}", true},
        {"deep_unclosed.plist", R"({"extra": )" + deep + "]", false},
        {"deep_closed.plist", R"({"extra": )" + deep + std::string(deep.size(), ']') + "}", true},
        {"unknown_keys.plist", R"({"sparkle": true, "gravityMode": {"wobble": 3}})", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        writeFile(k.name, k.text);
        auto sys = ParticleSystem::create(k.name);
        ASSERT_EQ(sys != nullptr, k.loads);
        if (!sys) continue;
        EXPECT_EQ(sys->getTotalParticles(), 100);
        EXPECT_EQ(sys->getConfig().life, 1.0f);
        scene().addChild(sys);
        advance(0.5);
        EXPECT_GT(sys->getParticleCount(), 0u);
        sys->removeFromParent();
    }
    EXPECT_EQ(ParticleSystem::create("no_such_effect.plist"), nullptr);
}

// A value of the wrong type or shape is ignored by itself: the description still loads and that
// field keeps its default.
TEST_F(ParticleSystemTest, WrongTypesKeepTheDefaults) {
    writeFile("wrong.plist", R"({
        "texture": 5, "maxParticles": "lots", "emissionRate": [10], "duration": true,
        "life": null, "lifeVariance": {}, "angle": "up", "positionVariance": [1, "2"],
        "startSize": [16], "endSize": "small", "startColor": [1, 0, 0], "endColor": [0, 0, 0, "1"],
        "blend": "glow", "positionType": 1, "mode": "spiral",
        "gravityMode": 7, "radiusMode": [{"startRadius": 5}]
    })");
    auto sys = ParticleSystem::create("wrong.plist");
    ASSERT_NE(sys, nullptr);
    const ParticleConfig& c = sys->getConfig();
    const ParticleConfig d;
    EXPECT_EQ(c.texture, "");
    EXPECT_EQ(c.maxParticles, d.maxParticles);
    EXPECT_EQ(c.emissionRate, d.emissionRate);
    EXPECT_EQ(c.duration, d.duration);
    EXPECT_EQ(c.life, d.life);
    EXPECT_EQ(c.lifeVariance, d.lifeVariance);
    EXPECT_EQ(c.angle, d.angle);
    // The pair is taken whole or not at all: "2" is a string, so the 1 beside it is dropped as
    // well.
    EXPECT_EQ(c.positionVariance, d.positionVariance);
    EXPECT_EQ(c.startSize, d.startSize);
    EXPECT_FALSE(c.endSize.has_value());
    EXPECT_EQ(c.startColor.r, 1.0f);
    // Green is the telling channel: the three-element array asks for 0, while its red of 1 equals
    // the default.
    EXPECT_EQ(c.startColor.g, 1.0f);
    EXPECT_FALSE(c.endColor.has_value());
    EXPECT_EQ(c.blend, BlendMode::Normal);
    EXPECT_EQ(c.positionType, ParticleConfig::PositionType::Free);
    EXPECT_EQ(c.mode, ParticleConfig::Mode::Gravity);
    // Neither 7 nor an array around an object counts as a mode section, so the fields inside keep
    // their defaults.
    EXPECT_EQ(c.speed, d.speed);
    EXPECT_EQ(c.startRadius, d.startRadius);
}

// Values such as 1e300 fit a double but not a float, whose largest is about 3.4e38, so they must
// be limited before the simulation uses them.
TEST_F(ParticleSystemTest, AbsurdNumbersAreClampedAndStillRun) {
    writeFile("huge.plist", R"({
        "maxParticles": 1e300, "emissionRate": 1e308, "duration": -1e300,
        "life": 1e300, "lifeVariance": -5, "positionVariance": [1e300, -1e300],
        "startSize": 1e40, "endSize": -3, "startSpin": 1e300,
        "startColor": [5, -3, 0.5, 1e9], "blend": "additive", "positionType": "grouped",
        "gravityMode": {"gravity": [1e300, -1e300], "speed": 1e300, "radialAccel": -1e300}
    })");
    auto sys = ParticleSystem::create("huge.plist");
    ASSERT_NE(sys, nullptr);
    const ParticleConfig& c = sys->getConfig();
    EXPECT_EQ(c.maxParticles, ParticleConfig::kMaxParticlesLimit);
    EXPECT_EQ(c.emissionRate, 100000.0f);
    EXPECT_TRUE(c.isEndless());
    EXPECT_EQ(c.life, 3600.0f);
    EXPECT_EQ(c.lifeVariance, 0.0f);
    // A variance cannot go below 0, so the two elements end at opposite ends of the range.
    EXPECT_EQ(c.positionVariance, Vec2(100000, 0));
    EXPECT_EQ(c.startSize, 4096.0f);
    EXPECT_FALSE(c.endSize.has_value());  // negative: keeps the start size
    EXPECT_EQ(c.startColor.r, 1.0f);
    EXPECT_EQ(c.startColor.g, 0.0f);
    EXPECT_EQ(c.startColor.b, 0.5f);
    EXPECT_EQ(c.startColor.a, 1.0f);
    EXPECT_EQ(c.blend, BlendMode::Additive);
    EXPECT_EQ(c.positionType, ParticleConfig::PositionType::Relative);

    scene().addChild(sys);
    advance(2);
    // With a life of 3600 s no particle dies during the run, so the pool stays full once filled.
    EXPECT_EQ(sys->getParticleCount(), size_t(ParticleConfig::kMaxParticlesLimit));
    const auto quads = drawn();
    ASSERT_EQ(quads.size(), size_t(ParticleConfig::kMaxParticlesLimit));
    for (const Quad& q : quads) {
        // An overflow in position or size would show up here as infinity or NaN.
        ASSERT_TRUE(std::isfinite(q.tl.x) && std::isfinite(q.br.y));
    }
}

// Covers a registered frame, a picture in the description's own folder, and a name that matches
// nothing, which leaves the texture null but still creates the system.
TEST_F(ParticleSystemTest, TexturesComeFromAtlasFramesOrPicturesBesideTheDescription) {
    // An atlas frame, by name.
    auto atlas = Texture::create(Image(64, 32));
    auto star = SpriteFrame::create(atlas, Rect(32, 0, 16, 16));
    SpriteFrameCache::getInstance()->addSpriteFrame(star, "fx_star.png");
    writeFile("stars.plist", R"({"texture": "fx_star.png", "blend": "additive",
                                 "maxParticles": 40, "emissionRate": 400, "life": 5})");
    // A picture file that only sits beside its description.
    std::filesystem::create_directories(tempDir() + "/fx");
    // The description names only spark.png, which does not exist directly under the search path
    // added in SetUp(). The width of 6 identifies the picture later.
    ASSERT_TRUE(Image(6, 6).savePng(tempDir() + "/fx/spark.png"));
    writeFile("fx/spark.plist", R"({"texture": "spark.png"})");

    auto stars = ParticleSystem::create("stars.plist");
    auto spark = ParticleSystem::create("fx/spark.plist");
    auto blind = ParticleSystem::createWithConfig([] {
        ParticleConfig c;
        c.texture = "no_such_picture.png";  // drawn as flat squares
        return c;
    }());
    ASSERT_TRUE(stars && spark && blind);
    EXPECT_EQ(stars->getTexture(), atlas.get());
    ASSERT_NE(spark->getTexture(), nullptr);
    EXPECT_EQ(spark->getTexture()->getPixelsWide(), 6);
    EXPECT_EQ(blind->getTexture(), nullptr);

    // The whole cloud goes to the renderer in one submission.
    scene().addChild(stars);
    // 80 particles would be due by now, so the pool of 40 is full, and a life of 5 s keeps them
    // all.
    advance(0.2);
    ASSERT_EQ(stars->getParticleCount(), 40u);
    ASSERT_EQ(recorder_.calls.size(), 1u);
    const auto& call = recorder_.calls[0];
    EXPECT_EQ(call.texture, atlas.get());
    EXPECT_EQ(call.blend, BlendMode::Additive);
    ASSERT_EQ(call.quads.size(), 40u);
    // The frame spans x 32 to 48 and y 0 to 16 of a 64 x 32 atlas: 32 / 64 = 0.5, 48 / 64 = 0.75
    // and 16 / 32 = 0.5.
    EXPECT_FLOAT_EQ(call.quads[0].tl.u, 0.5f);
    EXPECT_FLOAT_EQ(call.quads[0].br.u, 0.75f);
    EXPECT_FLOAT_EQ(call.quads[0].br.v, 0.5f);
    EXPECT_EQ(recorder_.getFrameBatchCount(), 1u);
}

}  // namespace
