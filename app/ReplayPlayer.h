#pragma once
// ReplayPlayer: plays a recording (--replay) back into the game, each input at its frame.
//
// It stands between the loop and the game as the application the loop runs. Inputs of frame 0
// come right after the game has launched, the others after their frame (afterFrame), in the
// file's order: touches and keys through the director as the window hands them over (design
// units back to frame pixels), stays in the background to the game, the wall clock jumped by
// the recorded time on the way back.
//
// What the screen waits for from the world outside (the platform, the network: the start-up
// screens, a busy indicator) comes in wall time, so it may take more or fewer frames than when
// recorded. The count is lined up at the end of each such wait (a "ready" line) that the
// recording was in too (after its "waiting" line): a wait that
// lasts longer holds the count (and gives the other threads the processor, as a script's run
// does), one that ends sooner moves it on to the recorded end; the wall clock is moved back or
// on by the frames held or skipped. The inputs after it then come on the same frames of the
// screen as recorded, and the clock reads the same; only the game time the wait took differs. The
// window's own touches, keys and minimising are kept from the game meanwhile, so the run goes only
// as recorded. The run ends after the recorded last frame.
//
// check() compares the recording's version and build with this program's before anything is
// played: another build's game may answer the same inputs differently.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/ReplayFile.h"
#include "engine/app/Application.h"
#include "engine/app/DesktopLoop.h"
#include "engine/base/Clock.h"

class CommandLine;

class ReplayPlayer : public engine::Application {
public:
    ReplayPlayer(engine::Application& game, ReplayFile file,
                 std::shared_ptr<engine::GameTimeClock> clock);

    // Reads and checks the file; null and a message when it is unreadable, damaged or made by
    // another version or build than `version` / `build`.
    static std::optional<ReplayFile> load(const std::string& path, const std::string& version,
                                          const std::string& build, std::string& error);
    // The recording's setting (seed, mode, level, items, ...) put into the options of the run.
    static void applyTo(const ReplayFile& file, CommandLine& options);

    bool applicationDidFinishLaunching() override;
    // The window's own comings and goings are not the recording's.
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    // Sets the window's input hooks to keep the player's mouse and keys from the game.
    static void keepWindowInputOut(engine::DesktopRunOptions& window);
    // Plays the inputs of the frame just run; true once the recording's last frame has run.
    bool afterFrame();
    uint64_t frame() const { return frame_; }

private:
    // The inputs due by now; a "ready" line only once `waiting` is over.
    void playDue(bool waiting);
    // The first "ready" line not yet played, or null.
    const ReplayInput* nextReady() const;
    // The longest the count is held for one wait.
    static constexpr int kHoldWallSeconds = 60;
    // Both loops step this much a frame while recording and replaying.
    static constexpr double kFrameTime = 1.0 / 60.0;

    engine::Application& game_;
    ReplayFile file_;
    std::shared_ptr<engine::GameTimeClock> clock_;
    uint64_t frame_ = 0;
    size_t next_ = 0;
    bool waiting_ = false;
    bool holding_ = false;
    // Between a "waiting" line played and its "ready".
    bool recordingWaits_ = false;
    std::chrono::steady_clock::time_point holdingSince_;
};
