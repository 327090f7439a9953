#include "engine/app/GamepadInput.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using namespace engine;

namespace {

using Heard = std::vector<std::pair<KeyCode, bool>>;

// A controller made by SDL itself, plugged in after the input started, like a real one.
class GamepadInputTest : public testing::Test {
protected:
    void SetUp() override {
        input_.emplace([this](KeyCode k, bool pressed) { heard.emplace_back(k, pressed); });
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        // One came and went first, so device indexes and instance ids differ, as after a replug.
        SDL_JoystickDetachVirtual(SDL_JoystickAttachVirtualEx(&desc));
        frame();
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(device_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        frame();
    }
    void TearDown() override {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (device_ >= 0) unplug();
        input_.reset();
    }

    // One frame of the desktop loop: every event to the input, then its advance.
    void frame() {
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) input_->handle(e);
        input_->advance(1.0 / 60.0);
    }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? SDL_PRESSED : SDL_RELEASED);
        frame();
    }
    void unplug() {
        SDL_JoystickDetachVirtual(device_);
        device_ = -1;
        frame();
    }

    Heard heard;
    SDL_Joystick* joystick_ = nullptr;
    int device_ = -1;
    std::optional<GamepadInput> input_;
};

TEST_F(GamepadInputTest, APluggedInControllerPlaysWithTheKeyboardsKeys) {
    button(SDL_CONTROLLER_BUTTON_A, true);
    button(SDL_CONTROLLER_BUTTON_A, false);
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    frame();
    EXPECT_EQ(heard,
              (Heard{{KeyCode::Space, true}, {KeyCode::Space, false}, {KeyCode::Left, true}}));
}

TEST_F(GamepadInputTest, UnpluggedWhileHeldItLetsGo) {
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    unplug();
    EXPECT_EQ(heard, (Heard{{KeyCode::Down, true}, {KeyCode::Down, false}}));
}

}  // namespace
