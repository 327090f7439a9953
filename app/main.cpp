// The tarnwick program: the game, in a window or headless.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessLoop.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

// Until the screens exist, the game is an empty scene at the design resolution.
class EmptyGame : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        auto* director = engine::Director::getInstance();
        director->setDesignResolutionSize(1080, 1920);
        director->runWithScene(engine::Scene::create());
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

    if (!options->headless) {
        std::fprintf(stderr, "tarnwick: no desktop window in this build yet; run with --headless\n");
        return 1;
    }

    EmptyGame game;
    engine::HeadlessRunOptions run;
    run.quitAfter = options->quitAfter;
    run.screenshot = options->screenshot;
    int code = engine::HeadlessLoop::run(game, run);
    engine::Director::destroyInstance();
    return code;
}
