/*
 * Runs the engine in a test without a window or real time: SetUp prepares a temporary folder, a
 * fixed clock, a seeded random generator and a fresh Director with an empty scene. Input goes
 * straight to the Director, and advanceFrames moves frames and clock together, so a test decides
 * when anything happens. TearDown destroys the engine's shared instances, so that the next test
 * does not inherit their state.
 */
#include "tests/support/HeadlessAppTest.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioPlayer.h"
#include "engine/base/Random.h"
#include "engine/net/HttpClient.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/PreferenceStore.h"

namespace testsupport {

using engine::Vec2;

void HeadlessAppTest::SetUp() {
    char pattern[] = "/tmp/tarnwick-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    tempDir_ = dir;

    clock_ = std::make_shared<engine::FixedClock>();
    engine::Clock::install(clock_);
    engine::Random::shared().seed(kSeed);
    engine::FileUtils::getInstance()->setWritablePath(tempDir_ + "/");

    // Drops a Director left from earlier, so that getInstance() builds a new one.
    engine::Director::destroyInstance();
    auto* d = engine::Director::getInstance();
    d->setFrameSize(engine::Size(1080, 1920));
    d->setDesignResolutionSize(1080, 1920);
    d->setRenderer(&renderer_);
    d->runWithScene(engine::Scene::create());
}

void HeadlessAppTest::TearDown() {
    engine::HttpClient::destroyInstance();
    engine::Director::destroyInstance();
    engine::AudioPlayer::destroyInstance();
    engine::NotificationCenter::destroyInstance();
    engine::PreferenceStore::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::FileUtils::destroyInstance();
    engine::Clock::install(nullptr);
    std::error_code ec;
    // TearDown also runs after a failed assertion in SetUp, and tempDir_ is still empty if no
    // folder could be made.
    if (!tempDir_.empty()) std::filesystem::remove_all(tempDir_, ec);
}

void HeadlessAppTest::advance(double seconds) {
    // Rounds up so that at least the asked time passes: at 60 frames a second, 0.51 s is 30.6
    // frames and becomes 31. The small subtraction keeps a rounding error just above a whole
    // number from adding a frame.
    advanceFrames(static_cast<int>(std::ceil(seconds / kFrame - 1e-9)));
}

void HeadlessAppTest::advanceFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        // The frame runs before the clock moves, so its code sees the time at which the frame
        // began.
        director().mainLoop(static_cast<float>(kFrame));
        clock_->advance(kFrame);
    }
}

void HeadlessAppTest::touchBegin(Vec2 at, int id) {
    // Tests give points in design coordinates, while the Director is handed frame coordinates, as
    // from a real screen.
    director().handleTouch(engine::TouchPhase::Began, id, director().designToFrame(at));
}
void HeadlessAppTest::touchMove(Vec2 at, int id) {
    director().handleTouch(engine::TouchPhase::Moved, id, director().designToFrame(at));
}
void HeadlessAppTest::touchEnd(Vec2 at, int id) {
    director().handleTouch(engine::TouchPhase::Ended, id, director().designToFrame(at));
}
void HeadlessAppTest::touchCancel(Vec2 at, int id) {
    director().handleTouch(engine::TouchPhase::Cancelled, id, director().designToFrame(at));
}

void HeadlessAppTest::tap(Vec2 at) {
    touchBegin(at);
    // Lets one frame pass with the finger down, so that press and release do not fall into the
    // same frame.
    advanceFrames(1);
    touchEnd(at);
    advanceFrames(1);
}

void HeadlessAppTest::drag(Vec2 from, Vec2 to, double seconds, int steps) {
    if (steps < 1) steps = 1;
    touchBegin(from);
    // At least one frame passes for each step, so a short drag with many steps takes longer than
    // asked. At 60 frames a second, 0.3 s in 6 steps gives 3 frames each.
    const int framesPerStep = std::max(1, static_cast<int>(std::lround(seconds / kFrame / steps)));
    for (int i = 1; i <= steps; ++i) {
        advanceFrames(framesPerStep);
        touchMove(Vec2::lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
    }
    touchEnd(to);
    advanceFrames(1);
}

void HeadlessAppTest::pressKey(engine::KeyCode key) {
    director().handleKey(key, true);
    director().handleKey(key, false);
    advanceFrames(1);
}

namespace {
// Depth first, testing a node before its children: with duplicates the first one met wins, and
// null means no match.
template <class Pred>
engine::Node* search(engine::Node* n, const Pred& pred) {
    if (!n) return nullptr;
    if (pred(n)) return n;
    for (auto& c : n->getChildren()) {
        if (auto* hit = search(c.get(), pred)) return hit;
    }
    return nullptr;
}
}  // namespace

engine::Node* HeadlessAppTest::findByTag(int tag, engine::Node* root) {
    return search(root ? root : &scene(), [&](engine::Node* n) { return n->getTag() == tag; });
}

engine::Node* HeadlessAppTest::findByName(const std::string& name, engine::Node* root) {
    return search(root ? root : &scene(), [&](engine::Node* n) { return n->getName() == name; });
}

}  // namespace testsupport
