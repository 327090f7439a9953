#pragma once
// ScriptRunner: carries out the commands of a scripted run (--script, and --moves as move
// commands) on whatever screen is showing, from outside the scene graph, so it lives on across
// scene changes and is not stopped by a paused director.
//
// The loop calls afterFrame() after every frame. Each command first waits until the screen is
// idle (isScreenIdle), then runs: touches and keys go through Director::handleTouch/handleKey,
// one point or key change a frame, as the desktop backend delivers a player's; waits count game
// time. After the last command it waits for the screen to be idle once more, so a run ends on a
// settled board. A command that cannot be carried out stops the run: failure() says which line
// and why.
//
// A round's result screen may replace the play screen with a new one, so every command finds
// the screen it acts on through ScreenStack when it starts; the runner keeps no pointer to a
// screen except the one of keepMovesOnFirstPlayScreen, which it holds a reference to.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ScriptCommands.h"
#include "board/GameLayer.h"
#include "engine/app/Application.h"
#include "engine/base/Clock.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"

class InputRecorder;

class ScriptRunner {
public:
    // The longest a command waits for the screen to be idle, in frames (two minutes).
    static constexpr int kIdleWaitFrames = 120 * 60;
    // ... and at least this much wall time, for what comes from outside.
    static constexpr int kIdleWaitWallSeconds = 60;

    // `clock` is the run's wall clock, which "background" jumps (null: such a command fails);
    // `stateJson` writes the state object for "state". With `endWhenDone` the run ends when
    // the script has finished.
    ScriptRunner(engine::Application& app, std::vector<ScriptCommand> commands,
                 std::shared_ptr<engine::GameTimeClock> clock,
                 std::function<std::string()> stateJson, bool endWhenDone);

    // Move commands then play only on the first play screen a move finds; once another screen
    // shows in its place (a replay, say) the remaining moves are skipped, as after the end of
    // a round. For --moves, which are the moves of one round.
    void keepMovesOnFirstPlayScreen() { pinMoves_ = true; }

    // Every touch, key and clock jump the runner hands the game is also told to `recorder`
    // (--record); null: none.
    void recordInto(InputRecorder* recorder) { recorder_ = recorder; }

    // True when the run is to end now: the script has finished (with endWhenDone), or failed.
    bool afterFrame();
    bool isFinished() const { return finished_; }
    const std::optional<ScriptError>& failure() const { return failure_; }

    // Nothing is moving that a command should wait for: a screen is up, no scene change is
    // under way, no busy indicator is showing, no dialog is closing, and the play screen (when
    // it shows) is idle or its round is over, and the home menu is idle (HomeLayer::isIdle).
    // Screens with waits of their own add them here.
    static bool isScreenIdle(engine::Scene* scene);
    // The start-up screens or a busy indicator: the screen waits for the network or another
    // thread rather than for its own animations.
    static bool isWaitingOnOutside(engine::Scene* scene);

private:
    // One part of a command. `run` is called once a frame until it returns true; an input
    // step (a touch or key) is the last thing done in its frame.
    struct Step {
        std::function<bool()> run;
        bool input = false;
    };

    // Sets up the steps of `c`, or runs it at once; false when it cannot be carried out.
    bool start(const ScriptCommand& c);
    bool fail(const ScriptCommand& c, const std::string& why);
    void touchAt(engine::TouchPhase phase, engine::Vec2 at);
    void addTouch(engine::TouchPhase phase, engine::Vec2 at);
    void addKey(engine::KeyCode key, bool pressed);
    void addWait(double seconds);
    // Frames run until no request of the game is running and the answers have been handed
    // over (at most kIdleWaitWallSeconds of wall time).
    void addSettle(const ScriptCommand& c);

    engine::Application& app_;
    std::vector<ScriptCommand> commands_;
    std::shared_ptr<engine::GameTimeClock> clock_;
    std::function<std::string()> stateJson_;
    bool endWhenDone_;
    InputRecorder* recorder_ = nullptr;

    size_t next_ = 0;
    std::vector<Step> steps_;
    size_t step_ = 0;
    int idleFrames_ = 0;
    std::chrono::steady_clock::time_point waitingSince_;
    bool finished_ = false;
    std::optional<ScriptError> failure_;
    // keepMovesOnFirstPlayScreen: the screen the moves play on, held so its address cannot be
    // reused by a new screen while it is compared; released once it is gone.
    bool pinMoves_ = false;
    bool movesScreenGone_ = false;
    engine::RefPtr<GameLayer> movesScreen_;
};
