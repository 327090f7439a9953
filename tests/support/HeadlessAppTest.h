#pragma once
// HeadlessAppTest: the fixture every screen and engine test starts from.
//
// It gives a fresh director at the 1080 x 1920 design resolution with an empty running scene,
// a fixed wall clock, a seeded random generator and a temporary writable folder. Time moves
// only through advance(), in 1/60 s frames; touches go through Director::handleTouch, the same
// way in as the desktop backend's, so listeners, ordering and swallowing are the real ones.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/Clock.h"
#include "engine/math/Vec2.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace testsupport {

class HeadlessAppTest : public ::testing::Test {
public:
    static constexpr uint32_t kSeed = 20261223;
    static constexpr double kFrame = 1.0 / 60.0;

protected:
    void SetUp() override;
    void TearDown() override;

    engine::Director& director() { return *engine::Director::getInstance(); }
    engine::Scene& scene() { return *director().getRunningScene(); }
    engine::FixedClock& clock() { return *clock_; }
    engine::SoftwareRenderer& renderer() { return renderer_; }
    // A folder of this test, removed afterwards; also the writable folder.
    const std::string& tempDir() const { return tempDir_; }

    // Steps the whole frames that cover `seconds` of game time (the wall clock moves too).
    void advance(double seconds);
    void advanceFrames(int frames);

    // Gestures in design coordinates.
    void tap(engine::Vec2 at);
    // Press at `from`, move in `steps` even steps over `seconds`, release at `to`.
    void drag(engine::Vec2 from, engine::Vec2 to, double seconds = 0.25, int steps = 8);
    // A quick flick: the same as a drag of 0.1 s.
    void swipe(engine::Vec2 from, engine::Vec2 to) { drag(from, to, 0.1, 4); }
    void touchBegin(engine::Vec2 at, int id = 0);
    void touchMove(engine::Vec2 at, int id = 0);
    void touchEnd(engine::Vec2 at, int id = 0);
    void touchCancel(engine::Vec2 at, int id = 0);
    void pressKey(engine::KeyCode key);

    // Depth-first search from `root` (the running scene when null), the root included.
    engine::Node* findByTag(int tag, engine::Node* root = nullptr);
    engine::Node* findByName(const std::string& name, engine::Node* root = nullptr);

private:
    std::shared_ptr<engine::FixedClock> clock_;
    engine::SoftwareRenderer renderer_;
    std::string tempDir_;
};

}  // namespace testsupport
