#pragma once
// BridgeTestFixture: a headless app whose native bridge talks to a scripted platform.
//
// Each test starts with a fresh bridge and an empty script; the bridge goes before the
// director, as in the game. A Screen is a layer in the running scene that owns bridge
// handlers the way a real screen does, through its BridgeOwner member.

#include <memory>

#include "engine/scene/Layer.h"
#include "online/BridgeOwner.h"
#include "online/NativeBridge.h"
#include "platform/ScriptedPlatform.h"
#include "tests/support/HeadlessAppTest.h"

namespace testsupport {

class BridgeTestFixture : public HeadlessAppTest {
public:
    class Screen : public engine::Layer {
    public:
        const BridgeOwner* owner() const { return &owner_; }

    private:
        BridgeOwner owner_;
    };

protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        NativeBridge::destroyInstance();
        platform_ = std::make_shared<platform::ScriptedPlatform>();
        bridge().setPlatform(platform_);
    }
    void TearDown() override {
        platform_->waitForThreads();
        NativeBridge::destroyInstance();
        platform_.reset();
        HeadlessAppTest::TearDown();
    }

    NativeBridge& bridge() { return *NativeBridge::getInstance(); }
    platform::ScriptedPlatform& platform() { return *platform_; }

    // A screen in the running scene.
    Screen* openScreen() {
        auto screen = engine::makeRef<Screen>();
        scene().addChild(screen);
        return screen.get();
    }

private:
    std::shared_ptr<platform::ScriptedPlatform> platform_;
};

}  // namespace testsupport
