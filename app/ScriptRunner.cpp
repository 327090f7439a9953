#include "app/ScriptRunner.h"

#include <chrono>
#include <thread>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/InputRecorder.h"
#include "app/PressableNodes.h"
#include "app/ScreenStack.h"
#include "app/ScriptedPlay.h"
#include "board/GameLayer.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "screens/menus/HomeLayer.h"
#include "widgets/ModalLayer.h"

using namespace engine;

namespace {
// A swipe moves at most this far a frame, so a drag is seen point by point, as a finger's is.
constexpr float kSwipeStep = 30.0f;
// The node name of the busy indicator (widgets/LoadingSpinner), shown only while it turns.
constexpr char kBusyIndicator[] = "LoadingSpinner";
constexpr char kCurtain[] = "TranslateLayer";
constexpr char kSplash[] = "SplashScene";
constexpr char kLoading[] = "LoadingScreen";
constexpr char kPopup[] = "PopupLayer";
}  // namespace

ScriptRunner::ScriptRunner(Application& app, std::vector<ScriptCommand> commands,
                           std::shared_ptr<GameTimeClock> clock,
                           std::function<std::string()> stateJson, bool endWhenDone)
    : app_(app),
      commands_(std::move(commands)),
      clock_(std::move(clock)),
      stateJson_(std::move(stateJson)),
      endWhenDone_(endWhenDone) {}

bool ScriptRunner::isScreenIdle(Scene* scene) {
    Director* d = Director::getInstance();
    if (!scene || d->isInTransition()) return false;
    const ScreenStack stack = ScreenStack::of(scene);
    Node* screen = stack.screen();
    if (!screen) return false;
    // The busy indicator shows only while a request is out, and the curtain only while the
    // scene changes; what a script does next usually needs the answer or the next screen.
    for (const Node* layer : stack.modalLayers()) {
        if (layer->getName() == kBusyIndicator || layer->getName() == kCurtain) return false;
        // A closing dialog still takes every touch until it is gone, and one popping in moves
        // its buttons under the finger.
        auto* dialog = dynamic_cast<const ModalLayer*>(layer);
        if (dialog && (dialog->isClosing() || dialog->isPoppingIn())) return false;
    }
    // The start-up runs on its own; a script waits for the home menu, unless the loading
    // screen holds a notice for the player to answer.
    if (screen->getName() == kSplash) return false;
    if (screen->getName() == kLoading) {
        for (const Node* layer : stack.modalLayers()) {
            if (layer->getName() == kPopup) return true;
        }
        return false;
    }
    if (auto* play = dynamic_cast<GameLayer*>(screen)) {
        return play->isIdle() || play->isRoundOver();
    }
    // The option buttons slide with their board, and the tutorial's ring pops in below the
    // dialogs' z-order: a tap while they move may miss.
    if (auto* home = dynamic_cast<HomeLayer*>(screen)) return home->isIdle();
    return true;
}

bool ScriptRunner::isWaitingOnOutside(Scene* scene) {
    const ScreenStack stack = ScreenStack::of(scene);
    Node* screen = stack.screen();
    if (screen && (screen->getName() == kSplash || screen->getName() == kLoading)) return true;
    for (const Node* layer : stack.modalLayers()) {
        if (layer->getName() == kBusyIndicator) return true;
    }
    return false;
}

bool ScriptRunner::afterFrame() {
    if (failure_) return true;
    if (finished_) return endWhenDone_;
    for (;;) {
        if (step_ < steps_.size()) {
            Step& s = steps_[step_];
            if (!s.run()) return false;
            ++step_;
            if (s.input) return false;
            continue;
        }
        Director* d = Director::getInstance();
        if (!isScreenIdle(d->getRunningScene())) {
            // Game time may run far ahead of the wall clock, and what the screen waits for
            // (the network, a service's answer) comes in wall time: the wait ends only when
            // both have passed, and gives the other threads the processor meanwhile.
            const auto wallNow = std::chrono::steady_clock::now();
            if (idleFrames_++ == 0) waitingSince_ = wallNow;
            if (isWaitingOnOutside(d->getRunningScene())) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (idleFrames_ <= kIdleWaitFrames ||
                wallNow - waitingSince_ < std::chrono::seconds(kIdleWaitWallSeconds)) {
                return false;
            }
            ScriptCommand waiting;
            if (next_ < commands_.size()) {
                waiting = commands_[next_];
            } else if (!commands_.empty()) {
                waiting = commands_.back();
            }
            const std::string showing = ScreenStack::of(d->getRunningScene()).screenName();
            fail(waiting, "the screen did not settle within " +
                              std::to_string(kIdleWaitFrames / 60) + " s of game time (" +
                              (showing.empty() ? "no screen showed" : showing + " showed") + ")");
            return true;
        }
        idleFrames_ = 0;
        if (next_ >= commands_.size()) {
            finished_ = true;
            movesScreen_.reset();
            return endWhenDone_;
        }
        steps_.clear();
        step_ = 0;
        if (!start(commands_[next_++])) return true;
    }
}

bool ScriptRunner::fail(const ScriptCommand& c, const std::string& why) {
    failure_ = ScriptError{c.line, c.text, why};
    return false;
}

void ScriptRunner::touchAt(TouchPhase phase, Vec2 at) {
    Director* d = Director::getInstance();
    const Vec2 framePoint = d->designToFrame(at);
    if (recorder_) recorder_->touch(phase, 0, framePoint);
    d->handleTouch(phase, 0, framePoint);
}

void ScriptRunner::addTouch(TouchPhase phase, Vec2 at) {
    steps_.push_back({[this, phase, at] {
                          touchAt(phase, at);
                          return true;
                      },
                      true});
}

void ScriptRunner::addKey(KeyCode key, bool pressed) {
    steps_.push_back({[this, key, pressed] {
                          Director* d = Director::getInstance();
                          if (recorder_) recorder_->key(key, pressed);
                          d->handleKey(key, pressed);
                          // The desktop's Escape is also the phone's back key.
                          if (key == KeyCode::Escape) {
                              if (recorder_) recorder_->key(KeyCode::Back, pressed);
                              d->handleKey(KeyCode::Back, pressed);
                          }
                          return true;
                      },
                      true});
}

void ScriptRunner::addWait(double seconds) {
    // The deadline is set when the wait begins, not when the command is read.
    steps_.push_back({[seconds, deadline = -1.0]() mutable {
                          const double now = Director::getInstance()->getTotalTime();
                          if (deadline < 0) deadline = now + seconds;
                          return now >= deadline - 1e-9;
                      },
                      false});
}

void ScriptRunner::addSettle(const ScriptCommand& c) {
    // An answer that has come in is handed over at the start of the next frame, and what it
    // sets off may send the next request: quiet means no transfer running at two checks in a
    // row, a frame between them.
    steps_.push_back(
        {[this, c, quietChecks = 0, since = std::chrono::steady_clock::time_point{}]() mutable {
             const auto now = std::chrono::steady_clock::now();
             if (since == std::chrono::steady_clock::time_point{}) since = now;
             if (HttpClient::getInstance()->getRunningCount() > 0) {
                 quietChecks = 0;
                 if (now - since > std::chrono::seconds(kIdleWaitWallSeconds)) {
                     return fail(c, "requests were still running after " +
                                        std::to_string(kIdleWaitWallSeconds) + " s");
                 }
                 // The answers come in wall time: give their threads the processor.
                 std::this_thread::sleep_for(std::chrono::microseconds(500));
                 return false;
             }
             return ++quietChecks >= 2;
         },
         false});
}

bool ScriptRunner::start(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    Scene* scene = Director::getInstance()->getRunningScene();
    switch (c.kind) {
        case Kind::Move: {
            const ScreenStack stack = ScreenStack::of(scene);
            auto* play = dynamic_cast<GameLayer*>(stack.screen());
            // The first move names the screen; any other play screen later means it is gone.
            if (pinMoves_ && !movesScreenGone_) {
                if (!movesScreen_) {
                    movesScreen_ = play;
                } else if (movesScreen_.get() != play) {
                    movesScreenGone_ = true;
                    movesScreen_.reset();
                }
            }
            if (movesScreenGone_) return true;
            if (!play) {
                const std::string showing = stack.screenName();
                return fail(c, "move needs the play screen, and " +
                                   (showing.empty() ? "no screen" : showing) + " is showing");
            }
            // A finished round takes no more moves; the rest of --moves is left unplayed.
            if (play->isRoundOver()) return true;
            for (const auto& [phase, at] : ScriptedPlay::gestureFor(c.move)) addTouch(phase, at);
            return true;
        }
        case Kind::TapPoint:
            addTouch(TouchPhase::Began, c.from);
            addTouch(TouchPhase::Ended, c.from);
            return true;
        case Kind::TapName:
        case Kind::Hold: {
            Node* node = PressableNodes::find(scene, c.name);
            if (!node) return fail(c, "nothing visible and pressable is called " + c.name);
            const Vec2 at = PressableNodes::centreOf(*node);
            addTouch(TouchPhase::Began, at);
            if (c.kind == Kind::Hold) addWait(c.seconds);
            addTouch(TouchPhase::Ended, at);
            return true;
        }
        case Kind::Swipe: {
            const Vec2 d = c.to - c.from;
            const int n = std::max(1, static_cast<int>(std::ceil(d.length() / kSwipeStep)));
            addTouch(TouchPhase::Began, c.from);
            for (int i = 1; i <= n; ++i) {
                addTouch(TouchPhase::Moved, c.from + d * (static_cast<float>(i) / n));
            }
            addTouch(TouchPhase::Ended, c.to);
            return true;
        }
        case Kind::Key:
            addKey(c.key, true);
            addKey(c.key, false);
            return true;
        case Kind::Wait:
            addWait(c.seconds);
            return true;
        case Kind::Background:
            if (!clock_) return fail(c, "the wall clock of this run cannot jump");
            // Away and back in one go: no frame runs while the app is in the background.
            app_.applicationDidEnterBackground();
            clock_->jump(c.seconds);
            if (recorder_) recorder_->clockJumped(c.seconds);
            app_.applicationWillEnterForeground();
            return true;
        case Kind::Shot:
            if (!Director::getInstance()->captureNow(c.name)) {
                return fail(c, "could not write the picture " + c.name);
            }
            return true;
        case Kind::State:
            std::printf("%s\n", stateJson_ ? stateJson_().c_str() : "{}");
            std::fflush(stdout);
            return true;
        case Kind::Settle:
            addSettle(c);
            return true;
    }
    return fail(c, "this command is not known to the runner");
}
