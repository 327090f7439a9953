// The tarnwick program: the game, in a window or headless.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/InputRecorder.h"
#include "app/PlayApp.h"
#include "app/ReplayPlayer.h"
#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "board/RoundSeeds.h"
#include "engine/app/DesktopLoop.h"
#include "engine/app/HeadlessLoop.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/storage/FileUtils.h"
#include "platform/DesktopPlatform.h"

namespace {

constexpr int kBadOption = 2;
constexpr int kBadScript = 3;
// The game could not start: its content is missing or a first screen could not be built.
constexpr int kStartFailed = 4;

std::optional<std::string> readTextFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// The player's folder of --data-dir, made when missing; false and a message when unusable.
bool useDataDir(const std::string& dir, std::string& error) {
    auto* files = engine::FileUtils::getInstance();
    if (!files->createDirectory(dir)) {
        error = "cannot make the data folder " + dir;
        return false;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        error = "cannot write in the data folder " + dir;
        return false;
    }
    files->setWritablePath(dir);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = CommandLine::parse(args, error);
    if (!options) {
        std::fprintf(stderr, "tarnwick: %s\n%s\n", error.c_str(), CommandLine::usage());
        return kBadOption;
    }
    if (options->version) {
        const auto settings = platform::DesktopPlatform::defaultSettings();
        std::printf("tarnwick %s (build %s)\n", settings.version.c_str(), settings.build.c_str());
        return 0;
    }
    if (options->help) {
        std::printf("%s\n", CommandLine::helpText());
        return 0;
    }
    const auto build = platform::DesktopPlatform::defaultSettings();
    // A recording brings the setting of its run, so it is read before anything uses one.
    std::optional<ReplayFile> replay;
    if (options->replayFile) {
        replay = ReplayPlayer::load(*options->replayFile, build.version, build.build, error);
        if (!replay) {
            std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
            return kBadOption;
        }
        ReplayPlayer::applyTo(*replay, *options);
    }

    // The round deals its pieces from its own generator; the engine's shared one is left to the
    // looks (particles, sparks, shakes). One seed repeats both.
    const uint32_t seed = options->seed ? *options->seed : std::random_device{}();
    board::RoundSeeds::start(seed);
    engine::Random::shared().seed(seed);
    // Headless runs never touch a sound card; the window plays through the mixer.
    engine::AudioPlayer::selectBackend(!options->headless);

    // A recording's wall clock follows game time from a start the file keeps, as if --now
    // had given it.
    if (options->recordFile && !options->now) options->now = engine::Clock::now();
    // A scripted run's wall clock follows game time, so its waits and its stays in the
    // background move the clock as a player's would, however fast the run goes.
    std::shared_ptr<engine::GameTimeClock> clock;
    if (options->now || options->scriptFile) {
        clock = std::make_shared<engine::GameTimeClock>(options->now ? *options->now
                                                                     : engine::Clock::now());
        engine::Clock::install(clock);
    }
    if (options->dataDir && !useDataDir(*options->dataDir, error)) {
        std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
        return kBadOption;
    }

    std::optional<std::vector<ScriptCommand>> commands;
    std::string scriptName = "--moves";
    if (options->scriptFile) {
        scriptName = *options->scriptFile;
        auto text = readTextFile(*options->scriptFile);
        if (!text) {
            std::fprintf(stderr, "tarnwick: cannot read the script %s\n", scriptName.c_str());
            return kBadScript;
        }
        ScriptError bad;
        commands = ScriptCommands::parse(*text, bad);
        if (!commands) {
            std::fprintf(stderr, "tarnwick: %s: %s\n", scriptName.c_str(), bad.describe().c_str());
            return kBadScript;
        }
    } else if (options->moves) {
        commands = ScriptCommands::fromMoves(*options->moves);
    }

    PlayApp game(*options);
    if (!game.prepare(error)) {
        std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
        return game.startFailed() ? kStartFailed : kBadOption;
    }

    // A recorder or a player stands between the loop and the game.
    std::unique_ptr<InputRecorder> recorder;
    std::unique_ptr<ReplayPlayer> player;
    engine::Application* loopApp = &game;
    if (options->recordFile) {
        std::optional<std::string> board;
        if (options->boardFile) board = readTextFile(*options->boardFile);
        recorder = std::make_unique<InputRecorder>(
            game,
            InputRecorder::settingOf(*options, seed, clock->unixSeconds(), build.version,
                                     build.build, std::move(board)),
            clock, !options->headless);
        loopApp = recorder.get();
    } else if (replay) {
        player = std::make_unique<ReplayPlayer>(game, std::move(*replay), clock);
        loopApp = player.get();
    }

    // Without --quit-after the run ends once the script has finished and the screen settled.
    std::unique_ptr<ScriptRunner> runner;
    std::function<bool()> afterFrame;
    if (commands) {
        runner = std::make_unique<ScriptRunner>(
            *loopApp, std::move(*commands), clock, [&game] { return game.stateJson(); },
            !options->quitAfter);
        // --moves are one round's moves; a script may go on to the next round.
        if (!options->scriptFile) runner->keepMovesOnFirstPlayScreen();
        runner->recordInto(recorder.get());
        afterFrame = [&runner] { return runner->afterFrame(); };
    }
    if (player) afterFrame = [&player] { return player->afterFrame(); };
    if (recorder) {
        afterFrame = [&recorder, then = std::move(afterFrame)] {
            recorder->frameDone();
            return then && then();
        };
    }

    int code = 0;
    if (options->headless) {
        engine::HeadlessRunOptions run;
        run.quitAfter = options->quitAfter;
        run.screenshot = options->screenshot;
        run.afterFrame = afterFrame;
        code = engine::HeadlessLoop::run(*loopApp, run);
    } else {
        engine::DesktopRunOptions desktop;
        desktop.quitAfter = options->quitAfter;
        desktop.screenshot = options->screenshot;
        desktop.fullscreen = options->fullscreen;
        desktop.renderer = options->renderer;
        // Scripted runs open where a player's would not move them: the window's place is the
        // player's, not a test's.
        if (runner || player) desktop.rememberUnder.clear();
        // Scripted, recorded and replayed runs step time exactly as headless ones do, so all
        // end in the same state.
        desktop.fixedStep = runner || recorder || player;
        desktop.afterFrame = afterFrame;
        if (recorder) recorder->listenTo(desktop);
        if (player) player->keepWindowInputOut(desktop);
        code = engine::DesktopLoop::run(*loopApp, desktop);
    }
    if (runner && runner->failure()) {
        std::fprintf(stderr, "tarnwick: %s: %s\n", scriptName.c_str(),
                     runner->failure()->describe().c_str());
        code = kBadScript;
    }
    // Written however the run ended, so a failed script's recording shows how far it came.
    if (recorder && !recorder->write(*options->recordFile, error)) {
        std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
        if (code == 0) code = 1;
    }
    if (code == 0 && game.startFailed()) code = kStartFailed;
    if (code == 0 && options->dumpState) std::printf("%s\n", game.stateJson().c_str());
    if (code == 0 && options->dumpRecord) std::printf("%s\n", game.recordJson().c_str());
    // The runner may hold the play screen of --moves; it lets go before the scene graph goes.
    runner.reset();
    game.stopServices();
    engine::Director::destroyInstance();
    engine::AudioPlayer::destroyInstance();
    engine::Clock::install(nullptr);
    return code;
}
