#pragma once
// LoadingSpinner: the busy indicator a screen shows while it waits for a request: a dim over
// the whole screen with a wheel that turns in steps.
//
// It is created hidden and idle. While it runs it takes every touch and key, so the player
// cannot start a second request or leave the screen mid-way; stopped, it is hidden and paused
// and lets everything through. Screens add it once, at z-order 100 (over their dialogs), and
// start and stop it around their requests.

#include "engine/sprite/Sprite.h"
#include "widgets/ModalLayer.h"

class LoadingSpinner : public ModalLayer {
public:
    static constexpr int kZOrder = 100;
    // The wheel turns this far every kStepSeconds.
    static constexpr float kStepDegrees = 22.5f;
    static constexpr float kStepSeconds = 0.1f;

    static engine::RefPtr<LoadingSpinner> create();
    LoadingSpinner();

    // Shows the spinner and turns the wheel; touches and keys stop here. Again while running
    // changes nothing.
    void startAnimating();
    // Hides and pauses it; touches and keys go through again.
    void stopAnimating();
    bool isAnimating() const { return isVisible() && !isPaused(); }

    // Null when its picture is missing (the dim still blocks).
    engine::Sprite* getWheel() const { return wheel_.get(); }

private:
    void init();

    engine::RefPtr<engine::Sprite> wheel_;
};
