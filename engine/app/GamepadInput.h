#pragma once
// GamepadInput: the game controllers plugged in, each opened when SDL announces it and closed
// when it is unplugged or this object goes, their buttons and sticks handed on as the
// keyboard's keys (GamepadMapping says which).
//
// Owns its share of SDL (the game controller subsystem) for its lifetime. Without that subsystem
// the game simply has no controllers; the keyboard and the mouse work as before.

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>

#include "engine/app/GamepadMapping.h"

namespace engine {

class GamepadInput {
public:
    using Deliver = std::function<void(KeyCode key, bool pressed)>;

    explicit GamepadInput(Deliver deliver);
    ~GamepadInput();
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    // True when the event was a controller's (and is dealt with here).
    bool handle(const SDL_Event& event);
    // Once a frame, after its events: settles the sticks and repeats the held directions.
    void advance(double seconds);
    // Lets go of every key a controller holds: SDL stops reporting controllers to a window
    // without the focus, so their releases would never come.
    void releaseAll();

private:
    struct Close {
        void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
    };
    struct Pad {
        std::unique_ptr<SDL_GameController, Close> controller;
        GamepadMapping mapping;
    };

    void deliver(const std::vector<PadKey>& keys);

    Deliver deliver_;
    bool started_ = false;
    std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace engine
