#pragma once
// InputRecorder: keeps every input of a run (--record) and writes it as a ReplayFile on exit.
//
// It stands between the loop and the game as the application the loop runs, so it hears the
// stays in the background as the game does; the window's touches and keys reach it through
// the loop's input hooks, and a script's through ScriptRunner::recordInto. Each input is kept
// with the frame it came in (frameDone() counts the loop's frames), touches in design units.
//
// A stay in the background is kept with the time the wall clock moved meanwhile: what a
// script's "background" jumped it by, or else, in a window (awayInWallTime), the real time the
// player was away, which the recorder then moves the clock by itself, so the replay can jump it
// the same. The file is written once, atomically, when the run ends: a run that crashes
// leaves no recording (and no half of one).

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/ReplayFile.h"
#include "engine/app/Application.h"
#include "engine/app/DesktopLoop.h"
#include "engine/base/Clock.h"

class CommandLine;

class InputRecorder : public engine::Application {
public:
    // `setting` holds the run's version, seed, options; the inputs are added to it.
    InputRecorder(engine::Application& game, ReplayFile setting,
                  std::shared_ptr<engine::GameTimeClock> clock, bool awayInWallTime);

    // The setting a recording of this run opens with: `seed` and the clock's start `now` as the
    // run uses them, the options that shape it, this program's version and build, the bytes of
    // the --board file.
    static ReplayFile settingOf(const CommandLine& options, uint32_t seed, int64_t now,
                                std::string version, std::string build,
                                std::optional<std::string> board);

    bool applicationDidFinishLaunching() override { return game_.applicationDidFinishLaunching(); }
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // What the director is about to hear; the point is in frame pixels.
    void touch(engine::TouchPhase phase, int id, engine::Vec2 framePoint);
    void key(engine::KeyCode key, bool pressed);
    // Sets the window's input hooks to record what they hear and pass it on.
    void listenTo(engine::DesktopRunOptions& window);
    // A script moved the clock by `seconds` while the app was away.
    void clockJumped(double seconds) { away_ += seconds; }
    // After each frame of the loop, before anything of the next; notes where a wait on the
    // outside (ScriptRunner::isWaitingOnOutside) begins and ends, for a replay to line its
    // count up with.
    void frameDone();

    const ReplayFile& recording() const { return file_; }
    // The recording so far, ending at the current frame; false and a message when it cannot be
    // written.
    bool write(const std::string& path, std::string& error);

private:
    void add(ReplayInput input);

    engine::Application& game_;
    ReplayFile file_;
    std::shared_ptr<engine::GameTimeClock> clock_;
    bool awayInWallTime_;
    uint64_t frame_ = 0;
    bool inBackground_ = false;
    bool waiting_ = false;
    double away_ = 0;
    std::chrono::steady_clock::time_point leftAt_;
};
