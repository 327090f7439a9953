// Touches and keys: tap to turn, swipe sideways to move a column per 60 points, swipe down to
// drop. The arrow keys and space do the same on the desktop.

#include <cmath>

#include "board/GameLayer.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {
const char* kUnlockKey = "kKeyUnlockInput";

Vec2 unit(Vec2 d) {
    float len = d.length();
    return len > 0 ? d / len : Vec2();
}
}  // namespace

bool GameLayer::onTouchBegan(const Touch& touch) {
    const Vec2 p = touch.getLocation();
    if (p.y > 0.8f * visibleSize_.y) return false;  // the top of the screen is for buttons
    closeMixerLists();
    hasMoved = false;
    hasStepped = false;
    touchRef = p;
    return !isInputLocked && !round_.isBusy() && !round_.isRoundOver() &&
           !round_.controlStones().empty();
}

void GameLayer::onTouchMoved(const Touch& touch) {
    hasMoved = true;
    const Vec2 p = touch.getLocation();
    const Vec2 d = p - touchRef;
    const Vec2 u = unit(d);
    if (d.x > 60 && u.y > -0.7f) {
        moveTwoStone(kMoveRight);
        hasStepped = true;
        touchRef = p;
    } else if (d.x < -60 && u.y > -0.7f) {
        moveTwoStone(kMoveLeft);
        hasStepped = true;
        touchRef = p;
    }
}

void GameLayer::onTouchEnded(const Touch& touch) {
    if (!round_.controlStones().empty()) {
        lockInputBriefly();
        const Vec2 d = touch.getLocation() - touchRef;
        const Vec2 u = unit(d);
        if (hasMoved && d.y <= -100 && u.y <= -0.7f) {
            moveDownStone();
        } else if (!hasStepped) {
            swapStone();
        }
    }
    hasMoved = false;
    hasStepped = false;
}

void GameLayer::lockInputBriefly() {
    isInputLocked = true;
    scheduleOnce([this](float) { isInputLocked = false; }, 0.06f, kUnlockKey);
}

void GameLayer::onKeyPressed(KeyCode key) {
    // The tutorial teaches with its own gestures; keys would play moves it does not expect.
    if (isInputLocked || round_.isBusy() || round_.isRoundOver() || round_.isTutorialActive() ||
        round_.controlStones().empty()) {
        return;
    }
    switch (key) {
        case KeyCode::Left:
            moveTwoStone(kMoveLeft);
            break;
        case KeyCode::Right:
            moveTwoStone(kMoveRight);
            break;
        case KeyCode::Up:
        case KeyCode::Space:
            swapStone();
            break;
        case KeyCode::Down:
            moveDownStone();
            break;
        default:
            return;
    }
    lockInputBriefly();
}
