/*
 * Shows a turning wheel on a modal layer: init builds it hidden and paused, and startAnimating and
 * stopAnimating switch the layer's visibility and its schedule together.
 */
#include "widgets/LoadingSpinner.h"

#include <cmath>

#include "widgets/Pictures.h"

using namespace engine;

namespace {
constexpr const char* kTurnKey = "kKeySpinnerTurn";
}  // namespace

RefPtr<LoadingSpinner> LoadingSpinner::create() {
    auto spinner = makeRef<LoadingSpinner>();
    spinner->init();
    return spinner;
}

LoadingSpinner::LoadingSpinner() : ModalLayer("LoadingSpinner", Color4B(0, 0, 0, 150)) {}

void LoadingSpinner::init() {
    wheel_ = pictures::sprite("sp_spinner_1.png");
    // Without the picture the layer still works, just with no wheel.
    if (wheel_) {
        const Size s = getContentSize();
        wheel_->setPosition(Vec2(s.width / 2, s.height / 2));
        addChild(wheel_);
    }
    // A schedule of the layer, so pausing the layer stops the wheel too.
    schedule(
        [this](float) {
            // The remainder keeps the angle within one turn, however long the wheel runs.
            if (wheel_)
                wheel_->setRotation(std::fmod(wheel_->getRotation() + kStepDegrees, 360.0f));
        },
        kStepSeconds, kTurnKey);
    setVisible(false);
    pause();
}

void LoadingSpinner::startAnimating() {
    setVisible(true);
    resume();
}

void LoadingSpinner::stopAnimating() {
    setVisible(false);
    pause();
}
