/*
 * Checks skeletal animation at two levels: the parsed data's bone transforms at given times, and a
 * scene node that plays, draws and loads the same doll. The two constants below feed both levels,
 * so the expected positions in the pose table and in the playback table are the same numbers and
 * must change together. The node tests write the doll's files to a temporary folder, advance the
 * clock and then read the node's state or the quads caught by a recording renderer. The last test
 * feeds broken files and expects a null node with a single log line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/HeadlessAppTest.h"
#include "tests/support/RecordingRenderer.h"

using namespace engine;

namespace {

// A root that bobs, an arm turned a quarter clockwise and stretched along its length, and a
// hand on the arm's tip that grows: every kind of key, and a parent chain of three.
const char* kSkeleton = R"({
  "bones": [
    {"name": "root", "x": 10},
    {"name": "arm", "parent": "root", "y": 100, "rotation": 90, "scaleX": 2},
    {"name": "hand", "parent": "arm", "x": 50}
  ],
  "slots": [
    {"name": "body", "bone": "root", "region": "body", "x": 0, "y": 20},
    {"bone": "hand", "region": "spot"}
  ],
  "animations": {
    "wave": {"duration": 1, "bones": {
      "arm": {"rotate": [[0, 0], [1, -90]]},
      "root": {"translate": [[0, 0, 0], [0.5, 0, 20], [1, 0, 0]]},
      "hand": {"scale": [[0, 1, 1], [1, 3, 1]]}}},
    "still": {}
  }
})";
// Regions are x, y, width and height in pixels of the 64 x 32 picture that the fixture saves. The
// spot starts where the body ends and reaches the right edge, 40 + 24 = 64.
const char* kAtlas = R"({"image": "doll.png", "regions": {"body": [0, 0, 40, 30],
                                                         "spot": [40, 0, 24, 16]}})";

// A parse failure is reported here with the parser's message, but the null result is still
// returned, so callers assert on it before using it.
RefPtr<SkeletonData> parsed(const std::string& skeleton = kSkeleton,
                            const std::string& atlas = kAtlas) {
    std::string error;
    auto data = SkeletonData::parse(skeleton, atlas, error);
    EXPECT_TRUE(data) << error;
    return data;
}

// Compares each coordinate within 0.001, which leaves room for the rounded decimals in the tables.
void expectNear(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

TEST(SkeletonDataTest, BoneTransformsFollowTheKeysThroughTheParentChain) {
    auto data = parsed();
    ASSERT_TRUE(data);
    const auto* wave = data->findAnimation("wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->duration, 1.0f);
    // Where each bone's origin lands and where its unit x axis points, in skeleton space.
    // The arm turns from 90 to 0 degrees (clockwise), so the hand swings from below the
    // shoulder (10, 100) to its right; the root bobs up 20 and back; the hand grows to 3.
    struct Row {
        float time;
        const char* bone;
        Vec2 origin, xAxis;
    };
    // Keys are interpolated linearly and applied on top of the rest values. At 0.25 s the root is
    // halfway to 20, so y is 10, and the arm stands at 90 - 22.5 = 67.5 degrees with its origin at
    // (10, 110). Its doubled x axis is (0.765, -1.848), and 50 of those puts the hand at (48.268,
    // 17.612). The hand's own scale is then 1.5, which makes its x axis (1.148, -2.772).
    const std::vector<Row> rows = {
        {0.0f, "root", {10, 0}, {1, 0}},
        {0.0f, "arm", {10, 100}, {0, -2}},
        {0.0f, "hand", {10, 0}, {0, -2}},
        {0.25f, "root", {10, 10}, {1, 0}},
        {0.25f, "hand", {48.2683f, 17.6120f}, {1.14805f, -2.77164f}},
        {0.5f, "arm", {10, 120}, {1.41421f, -1.41421f}},
        {0.5f, "hand", {80.7107f, 49.2893f}, {2.82843f, -2.82843f}},
        {1.0f, "hand", {110, 100}, {6, 0}},
        // Past the last key the last pose holds.
        {2.0f, "hand", {110, 100}, {6, 0}},
    };
    std::vector<AffineTransform> pose;
    for (const Row& r : rows) {
        const std::string what = std::string(r.bone) + " at " + std::to_string(r.time);
        // The same vector is passed for each row, so the size check also shows that pose replaces
        // the old contents instead of appending to them.
        data->pose(wave, r.time, pose);
        ASSERT_EQ(pose.size(), 3u);
        const AffineTransform& t = pose[static_cast<size_t>(data->findBone(r.bone))];
        const Vec2 origin = t.apply(Vec2(0, 0));
        expectNear(origin, r.origin, what + " origin");
        // Taking the origin away leaves only the direction and length of the axis, without the
        // translation.
        expectNear(t.apply(Vec2(1, 0)) - origin, r.xAxis, what + " x axis");
    }
    // No animation is the rest pose, the same as the start of this one.
    data->pose(nullptr, 0, pose);
    // Index 2 is the hand, the third bone in the file.
    expectNear(pose[2].apply(Vec2(0, 0)), Vec2(10, 0), "rest hand");
}

// Puts a loadable doll in the temporary folder and swaps in a renderer that records what is drawn.
// The files are written anew for each test, so one test cannot spoil them for another.
class SkeletonNodeTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the lines below use the director and the
        // temporary folder it provides.
        HeadlessAppTest::SetUp();
        director().setRenderer(&recorder_);
        FileUtils::getInstance()->addSearchPath(tempDir());
        // The picture's size matters: it bounds the atlas regions and is the divisor in the
        // expected texture coordinates.
        ASSERT_TRUE(Image(64, 32).savePng(tempDir() + "/doll.png"));
        write("doll.json", kSkeleton);
        write("doll.atlas", kAtlas);
    }

    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the cache is purged. The purge makes the next lookup go to the disk, which matters when a
    // name is written again or was asked for before it existed.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(tempDir() + "/" + name, std::ios::binary) << text;
        FileUtils::getInstance()->purgeCachedEntries();
    }

    // Passes a failed load on as null for the test to assert on. Otherwise the scene keeps the
    // node and the caller gets a plain pointer, valid while the node stays in the scene.
    SkeletonNode* add(float scale = 1) {
        auto node = SkeletonNode::create("doll.json", "doll.atlas", scale);
        if (!node) return nullptr;
        scene().addChild(node);
        return node.get();
    }

    testsupport::RecordingRenderer recorder_;
};

TEST_F(SkeletonNodeTest, LoopingWrapsTheClockAndASingleRunHoldsItsLastPose) {
    struct Row {
        bool loop;
        double after;
        float time;
        Vec2 hand;
    };
    // The animation lasts 1 s. Looping takes the remainder, so 1.25 becomes 0.25 and 2.5 becomes
    // 0.5, while a single run stops at 1.0 and keeps the pose of that moment.
    const std::vector<Row> rows = {
        {true, 1.25, 0.25f, {48.2683f, 17.6120f}},
        {true, 2.5, 0.5f, {80.7107f, 49.2893f}},
        {false, 1.25, 1.0f, {110, 100}},
        {false, 0.5, 0.5f, {80.7107f, 49.2893f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.loop ? "loop " : "once ") + std::to_string(r.after));
        SkeletonNode* node = add();
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->setAnimation("wave", r.loop));
        advance(r.after);
        EXPECT_EQ(node->getCurrentAnimation(), "wave");
        EXPECT_NEAR(node->getAnimationTime(), r.time, 1e-3);
        expectNear(node->getBoneTransform("hand")->apply(Vec2(0, 0)), r.hand, "hand");
        // Takes this row's node out, so nodes do not pile up in the scene from row to row.
        node->removeFromParent();
    }
}

TEST_F(SkeletonNodeTest, ItsClockEndsWithTheNode) {
    // The test's own reference keeps the node readable after the scene lets go of it.
    RefPtr<SkeletonNode> node(add());
    ASSERT_TRUE(node);
    ASSERT_TRUE(node->setAnimation("wave", true));
    advance(0.25);
    node->removeFromParent();
    // Half a second more would bring the clock to 0.75 if the node were still being updated.
    advance(0.5);
    EXPECT_NEAR(node->getAnimationTime(), 0.25f, 1e-3);
}

TEST_F(SkeletonNodeTest, AnUnknownAnimationIsRefusedAndTheCurrentOneGoesOn) {
    SkeletonNode* node = add();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getCurrentAnimation(), "");
    EXPECT_FALSE(node->setAnimation("dance", true));
    EXPECT_EQ(node->getCurrentAnimation(), "");
    ASSERT_TRUE(node->setAnimation("wave", true));
    advance(0.25);
    // Asks for a single run on purpose: the looping flag must stay true, so a refused call changes
    // neither the name, the clock nor the flag.
    EXPECT_FALSE(node->setAnimation("dance", false));
    EXPECT_EQ(node->getCurrentAnimation(), "wave");
    EXPECT_TRUE(node->isLooping());
    EXPECT_NEAR(node->getAnimationTime(), 0.25f, 1e-3);
    EXPECT_FALSE(node->getBoneTransform("tail"));
}

TEST_F(SkeletonNodeTest, DrawsEverySlotOnItsBoneInOneSubmission) {
    SkeletonNode* node = add(2);
    ASSERT_NE(node, nullptr);
    node->setPosition(500, 300);
    node->setOpacity(128);
    advanceFrames(1);
    // Both slots take their regions from one picture, so they can go out together as one batch of
    // two quads.
    ASSERT_EQ(recorder_.submissions.size(), 1u);
    const auto& s = recorder_.submissions[0];
    ASSERT_NE(s.texture, nullptr);
    ASSERT_EQ(s.quads.size(), 2u);
    // Scale 2 doubles every length from the node's origin. The body (40 x 30) sits on the
    // root at (10, 0) with its centre 20 up: corners x 10 +- 20, y 20 +- 15, doubled.
    const Quad& body = s.quads[0];
    // Unscaled, the left edge is 10 - 20 = -10 and the bottom is 20 - 15 = 5, before doubling and
    // moving to (500, 300).
    expectNear(Vec2(body.bl.x, body.bl.y), Vec2(500 + 2 * -10, 300 + 2 * 5), "body bottom-left");
    expectNear(Vec2(body.tr.x, body.tr.y), Vec2(500 + 2 * 30, 300 + 2 * 35), "body top-right");
    EXPECT_FLOAT_EQ(body.tl.u, 0.0f);
    EXPECT_FLOAT_EQ(body.tr.u, 40.0f / 64);
    // Texture v runs down the picture, so the bottom edge of a region that starts at the top has
    // the larger value, 30 of 32 rows.
    EXPECT_FLOAT_EQ(body.bl.v, 30.0f / 32);
    // The spot is centred on the hand, whose x axis points down (0, -2) in the rest pose: the
    // 24-wide region runs along it.
    const Quad& spot = s.quads[1];
    expectNear(Vec2((spot.tl.x + spot.br.x) / 2, (spot.tl.y + spot.br.y) / 2),
               Vec2(500 + 2 * 10, 300), "spot centre");
    // The top edge of the region runs vertically on screen. Its length is 24 pixels times the
    // arm's stretch of 2 times the node's scale of 2, which is 96.
    EXPECT_NEAR(std::abs(spot.tl.y - spot.tr.y), 2 * 24 * 2, 1e-3);
    EXPECT_FLOAT_EQ(spot.tl.u, 40.0f / 64);
    EXPECT_EQ(body.tl.color.a, 128);
}

TEST_F(SkeletonNodeTest, BadFilesGiveNullAndOneLogLine) {
    struct Row {
        const char* what;
        std::string skeleton, atlas;
    };
    auto withBones = [](const std::string& bones) { return R"({"bones": [)" + bones + "]}"; };
    const std::string good = kSkeleton;
    // The first rows spoil the skeleton and keep the good atlas; the later ones do the reverse, so
    // a refusal comes from the one thing named. A parent has to be listed before its child, a rule
    // that also shuts out self-parents and cycles, since a cycle must contain a bone that names
    // itself or a later one. The region beyond the picture misses by one row, 33 against 32.
    const std::vector<Row> rows = {
        {"not JSON", "{\"bones\": [", kAtlas},
        {"an empty file", "", kAtlas},
        {"a JSON array", "[]", kAtlas},
        {"nesting beyond reason", std::string(100000, '['), kAtlas},
        {"no bones", R"({"bones": []})", kAtlas},
        {"a missing parent", withBones(R"({"name": "a"}, {"name": "b", "parent": "z"})"), kAtlas},
        {"a later parent", withBones(R"({"name": "a", "parent": "b"}, {"name": "b"})"), kAtlas},
        {"a bone its own parent", withBones(R"({"name": "a", "parent": "a"})"), kAtlas},
        {"a cycle", withBones(R"({"name": "r"}, {"name": "a", "parent": "b"},
                                 {"name": "b", "parent": "a"})"),
         kAtlas},
        {"two bones of one name", withBones(R"({"name": "a"}, {"name": "a"})"), kAtlas},
        {"a number as a name", withBones(R"({"name": 7})"), kAtlas},
        {"text as a position", withBones(R"({"name": "a", "x": "left"})"), kAtlas},
        {"a slot on no bone",
         R"({"bones": [{"name": "a"}], "slots": [{"bone": "b", "region": "body"}]})", kAtlas},
        {"a slot of no region",
         R"({"bones": [{"name": "a"}], "slots": [{"bone": "a", "region": "hat"}]})", kAtlas},
        {"an animation of no bone",
         R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"b": {}}}}})", kAtlas},
        {"keys out of order",
         R"({"bones": [{"name": "a"}],
             "animations": {"x": {"bones": {"a": {"rotate": [[1, 0], [0.5, 3]]}}}}})",
         kAtlas},
        {"a short key",
         R"({"bones": [{"name": "a"}],
             "animations": {"x": {"bones": {"a": {"translate": [[0, 1]]}}}}})",
         kAtlas},
        {"a negative duration",
         R"({"bones": [{"name": "a"}], "animations": {"x": {"duration": -1}}})", kAtlas},
        {"an atlas that is not JSON", good, "image: doll.png"},
        {"an atlas without an image", good, R"({"regions": {}})"},
        {"a region of no size", good,
         R"({"image": "doll.png", "regions": {"body": [0, 0, 0, 30], "spot": [0, 0, 1, 1]}})"},
        {"a region beyond the picture", good,
         R"({"image": "doll.png", "regions": {"body": [0, 0, 40, 33], "spot": [0, 0, 1, 1]}})"},
        {"a missing picture", good, R"({"image": "gone.png", "regions": {"body": [0, 0, 1, 1],
                                                                          "spot": [0, 0, 1, 1]}})"},
        {"a picture that does not decode", good,
         R"({"image": "doll.atlas", "regions": {"body": [0, 0, 1, 1], "spot": [0, 0, 1, 1]}})"},
        {"a picture outside the content", good,
         R"({"image": "../doll.png", "regions": {"body": [0, 0, 1, 1], "spot": [0, 0, 1, 1]}})"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Both files are rewritten under the same names for each row, so this relies on the purge
        // in write.
        write("bad.json", r.skeleton);
        write("bad.atlas", r.atlas);
        // Google Test allows one capture of stderr at a time, so it must be collected before the
        // next row starts another.
        testing::internal::CaptureStderr();
        auto node = SkeletonNode::create("bad.json", "bad.atlas");
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(node);
        // Exactly one newline means the failure is neither silent nor reported again by an outer
        // layer.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
    for (auto [skeleton, atlas] : {std::pair{"none.json", "doll.atlas"},
                                   std::pair{"doll.json", "none.atlas"}, std::pair{"", ""}}) {
        SCOPED_TRACE(std::string(skeleton) + " + " + atlas);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SkeletonNode::create(skeleton, atlas));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
    // The failures above must leave nothing behind that stops a good pair from loading.
    EXPECT_NE(add(), nullptr) << "the good files still load";
}

}  // namespace
