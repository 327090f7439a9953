// The tarnwick program: the game, in a window or headless.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ContentPaths.h"
#include "app/GalleryScene.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/app/DesktopLoop.h"
#include "engine/app/HeadlessLoop.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

// Until the game's screens exist, the program shows the engine gallery.
class EmptyGame : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        auto* director = engine::Director::getInstance();
        director->setDesignResolutionSize(1080, 1920);
        ContentPaths::install();
        director->runWithScene(GalleryScene::create());
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = CommandLine::parse(args, error);
    if (!options) {
        std::fprintf(stderr, "tarnwick: %s\n%s\n", error.c_str(), CommandLine::usage());
        return 2;
    }

    engine::Random::shared().seed(options->seed ? *options->seed : std::random_device{}());
    // Headless runs never touch a sound card; the window plays through the mixer.
    engine::AudioPlayer::selectBackend(!options->headless);

    if (!options->headless) {
        EmptyGame game;
        engine::DesktopRunOptions desktop;
        desktop.quitAfter = options->quitAfter;
        desktop.screenshot = options->screenshot;
        int code = engine::DesktopLoop::run(game, desktop);
        engine::Director::destroyInstance();
        engine::AudioPlayer::destroyInstance();
        return code;
    }

    EmptyGame game;
    engine::HeadlessRunOptions run;
    run.quitAfter = options->quitAfter;
    run.screenshot = options->screenshot;
    int code = engine::HeadlessLoop::run(game, run);
    engine::Director::destroyInstance();
    engine::AudioPlayer::destroyInstance();
    return code;
}
