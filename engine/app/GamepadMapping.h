#pragma once
// GamepadMapping: one game controller's buttons and left stick as the keys the keyboard gives,
// so the game hears one kind of input whatever the player holds.
//
// The d-pad and the stick both steer: a direction is held while either of them holds it. The
// stick counts only past its dead zone and only along its stronger axis, so a push to the left
// that drifts down moves the piece without dropping it; once engaged it lets go a little inside
// the dead zone, so a thumb resting on the edge does not chatter. Left and right repeat while
// held, the way a key the player keeps down would: first after kRepeatDelay, then every
// kRepeatInterval, each repeat a release and a new press. Up (d-pad or stick) is the Up key and
// A is Space (both turn), down is the Down key (drops), Start is the Escape key (Escape, then
// Back, as the keyboard sends it) and B is Back.
//
// No device and no clock: the caller feeds in the changes and the time that passed, and delivers
// the keys returned, in their order.

#include <array>
#include <vector>

#include "engine/events/KeyCode.h"

namespace engine {

enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Other,
};

enum class PadAxis { LeftX, LeftY, Other };

struct PadKey {
    KeyCode key;
    bool pressed;
    bool operator==(const PadKey&) const = default;
};

class GamepadMapping {
public:
    static constexpr double kRepeatDelay = 0.25;
    static constexpr double kRepeatInterval = 0.1;
    // Stick positions run from -32768 to 32767 (SDL's range; y grows downwards).
    static constexpr int kDeadZone = 16000;
    static constexpr int kReleaseZone = 12000;

    std::vector<PadKey> button(PadButton button, bool pressed);
    // Only noted: the stick's direction is settled by the next advance(), once both of its
    // axes have reported, so a quick push down and to the side does not move before it drops.
    void axis(PadAxis axis, int value);
    // The stick's direction settled, then the repeats due; at most one repeat per call, so a
    // stalled frame does not fire a burst of moves.
    std::vector<PadKey> advance(double seconds);
    // Every key this controller holds, let go (it was unplugged, or the window lost the focus
    // and will not hear the buttons' releases).
    std::vector<PadKey> releaseAll();

private:
    enum Direction { kLeft, kRight, kUp, kDown, kDirections, kNone = kDirections };

    int stickDirection() const;
    void update(std::vector<PadKey>& out);
    static KeyCode keyOf(int direction);

    std::array<bool, kDirections> dpad_{};
    std::array<bool, kDirections> held_{};
    int stick_ = kNone;
    int stickX_ = 0, stickY_ = 0;
    bool a_ = false, b_ = false, start_ = false;
    // Time each held sideways direction has waited for its next repeat.
    std::array<double, 2> waited_{};
    std::array<bool, 2> repeating_{};
};

}  // namespace engine
