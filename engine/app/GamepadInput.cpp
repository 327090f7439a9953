/*
 * Turns SDL's controller events into key presses and releases, with one GamepadMapping per open
 * controller. Entries are found by joystick instance id: an added event creates one, button and
 * axis events look it up, a removed event erases it. Button changes reach the callback at once,
 * while stick movement and repeats wait for advance(), so a frame's events must be handled before
 * it.
 */
#include "engine/app/GamepadInput.h"

#include <cstdio>

namespace engine {

namespace {
PadButton padButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return PadButton::Other;
    }
}

// The right stick and the triggers become Other, which the mapping ignores, so they cannot disturb
// the left stick's noted position.
PadAxis padAxis(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return PadAxis::LeftY;
        default:
            return PadAxis::Other;
    }
}
}  // namespace

GamepadInput::GamepadInput(Deliver deliver) : deliver_(std::move(deliver)) {
    // The controllers already plugged in are announced as added by the first event poll.
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) {
        std::fprintf(stderr, "tarnwick: no game controllers (%s)\n", SDL_GetError());
    }
}

GamepadInput::~GamepadInput() {
    // Close the controllers while the subsystem still runs: left to the member's own destructor,
    // they would close after the quit below. Keys still held are not released here.
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool GamepadInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index here; every other event names the joystick instance.
            std::unique_ptr<SDL_GameController, Close> c(SDL_GameControllerOpen(e.cdevice.which));
            if (!c) {
                std::fprintf(stderr, "tarnwick: a game controller could not be opened: %s\n",
                             SDL_GetError());
                return true;
            }
            const SDL_JoystickID id =
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get()));
            // Announced twice (plugged in while the subsystem started): the first one stays.
            if (!pads_.count(id)) pads_[id].controller = std::move(c);
            // A duplicate's handle is still owned by `c` and closes on return; SDL counts opens,
            // so the first handle stays valid.
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it == pads_.end()) return true;
            // Collect the releases before the erase, which destroys the mapping that knows them;
            // without them a key held at unplugging would stay down for the game.
            std::vector<PadKey> keys = it->second.mapping.releaseAll();
            pads_.erase(it);
            deliver(keys);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads_.find(e.cbutton.which);
            if (it != pads_.end()) {
                deliver(it->second.mapping.button(padButton(e.cbutton.button),
                                                  e.cbutton.state == SDL_PRESSED));
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(e.caxis.which);
            if (it != pads_.end()) it->second.mapping.axis(padAxis(e.caxis.axis), e.caxis.value);
            return true;
        }
        case SDL_CONTROLLERDEVICEREMAPPED:
            return true;
        default:
            return false;
    }
}

void GamepadInput::advance(double seconds) {
    for (auto& [id, pad] : pads_) deliver(pad.mapping.advance(seconds));
}

// The controllers stay open with their mappings reset, so the later real release of a held button
// finds nothing to let go and sends no second key.
void GamepadInput::releaseAll() {
    for (auto& [id, pad] : pads_) deliver(pad.mapping.releaseAll());
}

// The callback must be set, as an empty std::function throws when called. It runs while advance()
// and releaseAll() walk the map, so it must not feed a removal event back into handle().
void GamepadInput::deliver(const std::vector<PadKey>& keys) {
    for (const PadKey& k : keys) deliver_(k.key, k.pressed);
}

}  // namespace engine
