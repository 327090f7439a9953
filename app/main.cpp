// The tarnwick program: the game, in a window or headless.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/PlayApp.h"
#include "board/RoundSeeds.h"
#include "engine/app/DesktopLoop.h"
#include "engine/app/HeadlessLoop.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = CommandLine::parse(args, error);
    if (!options) {
        std::fprintf(stderr, "tarnwick: %s\n%s\n", error.c_str(), CommandLine::usage());
        return 2;
    }

    // The round deals its pieces from its own generator; the engine's shared one is left to the
    // looks (particles, sparks, shakes). One seed repeats both.
    const uint32_t seed = options->seed ? *options->seed : std::random_device{}();
    board::RoundSeeds::start(seed);
    engine::Random::shared().seed(seed);
    // Headless runs never touch a sound card; the window plays through the mixer.
    engine::AudioPlayer::selectBackend(!options->headless);

    PlayApp game(*options);
    if (!game.loadBoardFile(error)) {
        std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
        return 2;
    }

    int code = 0;
    if (options->headless) {
        engine::HeadlessRunOptions run;
        run.quitAfter = options->quitAfter;
        run.screenshot = options->screenshot;
        code = engine::HeadlessLoop::run(game, run);
    } else {
        engine::DesktopRunOptions desktop;
        desktop.quitAfter = options->quitAfter;
        desktop.screenshot = options->screenshot;
        // Scripted runs step time exactly as headless ones do, so both end in the same state.
        desktop.fixedStep = options->moves.has_value();
        code = engine::DesktopLoop::run(game, desktop);
    }
    if (code == 0 && options->dumpState) std::printf("%s\n", game.stateJson().c_str());
    game.stopServices();
    engine::Director::destroyInstance();
    engine::AudioPlayer::destroyInstance();
    return code;
}
