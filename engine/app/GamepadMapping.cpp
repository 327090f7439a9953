/*
 * Works out keys by comparing what the d-pad and the stick ask for with what has already been
 * sent. button() and advance() change the wanted state, and update() sends only the differences
 * and records them in held_, so a second control pushing the same way sends nothing new. advance()
 * also times the repeats of left and right, which leave held_ untouched.
 */
#include "engine/app/GamepadMapping.h"

#include <cstdlib>

namespace engine {

namespace {
// Floating-point frame times add up to a hair under the interval they should reach.
constexpr double kTimeSlack = 1e-9;
}  // namespace

KeyCode GamepadMapping::keyOf(int direction) {
    switch (direction) {
        case kLeft:
            return KeyCode::Left;
        case kRight:
            return KeyCode::Right;
        case kUp:
            return KeyCode::Up;
        default:
            return KeyCode::Down;
    }
}

std::vector<PadKey> GamepadMapping::button(PadButton button, bool pressed) {
    std::vector<PadKey> out;
    auto toggle = [&](bool& state, std::initializer_list<KeyCode> keys) {
        if (state == pressed) return;
        state = pressed;
        for (KeyCode k : keys) out.push_back({k, pressed});
    };
    switch (button) {
        case PadButton::DpadLeft:
            dpad_[kLeft] = pressed;
            break;
        case PadButton::DpadRight:
            dpad_[kRight] = pressed;
            break;
        case PadButton::DpadUp:
            dpad_[kUp] = pressed;
            break;
        case PadButton::DpadDown:
            dpad_[kDown] = pressed;
            break;
        case PadButton::A:
            toggle(a_, {KeyCode::Space});
            return out;
        case PadButton::B:
            toggle(b_, {KeyCode::Back});
            return out;
        case PadButton::Start:
            toggle(start_, {KeyCode::Escape, KeyCode::Back});
            return out;
        default:
            return out;
    }
    update(out);
    return out;
}

void GamepadMapping::axis(PadAxis axis, int value) {
    if (axis == PadAxis::LeftX) stickX_ = value;
    if (axis == PadAxis::LeftY) stickY_ = value;
}

int GamepadMapping::stickDirection() const {
    const int ax = std::abs(stickX_), ay = std::abs(stickY_);
    if (ax >= kDeadZone || ay >= kDeadZone) {
        if (ax >= ay) return stickX_ < 0 ? kLeft : kRight;
        return stickY_ < 0 ? kUp : kDown;
    }
    // Inside the dead zone only the direction already engaged can last: after kLeft, x at -13000
    // gives 13000, which is over 12000, so left holds; at -11000 it ends. The order matches
    // Direction, and kNone would index past the end, hence the test before the lookup.
    const int toward[kDirections] = {-stickX_, stickX_, -stickY_, stickY_};
    if (stick_ != kNone && toward[stick_] >= kReleaseZone) return stick_;
    return kNone;
}

void GamepadMapping::update(std::vector<PadKey>& out) {
    // Releases first: a stick swung from one side to the other lets go before it presses.
    for (bool pressing : {false, true}) {
        for (int d = 0; d < kDirections; ++d) {
            const bool now = dpad_[d] || stick_ == d;
            if (now == held_[d] || now != pressing) continue;
            held_[d] = now;
            out.push_back({keyOf(d), now});
            // waited_ and repeating_ have room for kLeft and kRight only. Clearing them at press
            // and release makes a new hold wait the full delay again.
            if (d == kLeft || d == kRight) {
                waited_[d] = 0;
                repeating_[d] = false;
            }
        }
    }
}

std::vector<PadKey> GamepadMapping::advance(double seconds) {
    std::vector<PadKey> out;
    if (const int now = stickDirection(); now != stick_) {
        // Stored first because update() reads stick_.
        stick_ = now;
        update(out);
    }
    for (int d : {kLeft, kRight}) {
        if (!held_[d]) continue;
        waited_[d] += seconds;
        const double wait = repeating_[d] ? kRepeatInterval : kRepeatDelay;
        if (waited_[d] + kTimeSlack < wait) continue;
        // Carry the overshoot to keep the rhythm: a first repeat at 0.26 s leaves 0.01, so the
        // next comes 0.09 s later. A stall's larger remainder is dropped below: 0.5 leaves 0.25,
        // which becomes 0.
        waited_[d] -= wait;
        if (waited_[d] + kTimeSlack >= kRepeatInterval) waited_[d] = 0;
        repeating_[d] = true;
        out.push_back({keyOf(d), false});
        out.push_back({keyOf(d), true});
    }
    return out;
}

std::vector<PadKey> GamepadMapping::releaseAll() {
    std::vector<PadKey> out;
    for (int d = 0; d < kDirections; ++d) {
        if (held_[d]) out.push_back({keyOf(d), false});
    }
    if (a_) out.push_back({KeyCode::Space, false});
    if (b_) out.push_back({KeyCode::Back, false});
    if (start_) {
        out.push_back({KeyCode::Escape, false});
        out.push_back({KeyCode::Back, false});
    }
    *this = GamepadMapping();
    // The reset also forgets the stick's position and the d-pad, so a control still pushed gives
    // nothing until it reports again.
    return out;
}

}  // namespace engine
