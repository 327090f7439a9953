#pragma once
// HeadlessLoop: runs the game with no window, no GL and no audio device.
//
// Game time advances in fixed 1/60 s frames as fast as the CPU allows; nothing sleeps. Each
// frame that steps the game is reported to the wall clock (Clock::gameTimePassed). The run ends
// when the game ends itself (Director::end), when the quit-after time is reached, when the
// per-frame hook says so, or on SIGINT / SIGTERM.

#include <functional>
#include <optional>
#include <string>

namespace engine {

class Application;
class Renderer;

struct HeadlessRunOptions {
    // Game seconds to run; none runs until something ends the loop.
    std::optional<double> quitAfter;
    // Called after every frame; true ends the run.
    std::function<bool()> afterFrame;
    // Drawn into each frame; null uses the software renderer.
    Renderer* renderer = nullptr;
    // A PNG of the last frame, written when the run ends.
    std::optional<std::string> screenshot;
};

class HeadlessLoop {
public:
    static constexpr double kFrameTime = 1.0 / 60.0;
    // Returns the process exit code: 0, or 1 when the application refused to start.
    static int run(Application& app, const HeadlessRunOptions& options);
};

}  // namespace engine
