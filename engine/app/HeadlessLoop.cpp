/*
 * Lends the director a frame size and a renderer, launches the application, then steps it until a
 * limit, the game, the hook or a signal ends the run. The signal handler only sets a flag tested
 * between frames, so a frame under way finishes first. The previous signal handlers return even
 * when the launch fails.
 */
#include "engine/app/HeadlessLoop.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "engine/app/Application.h"
#include "engine/base/Clock.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
std::atomic<bool> g_stopRequested{false};

void onSignal(int) {
    g_stopRequested = true;
}
}  // namespace

int HeadlessLoop::run(Application& app, const HeadlessRunOptions& options) {
    // The flag outlives a run, so an earlier signal would otherwise end this one at once.
    g_stopRequested = false;
    auto previousInt = std::signal(SIGINT, onSignal);
    auto previousTerm = std::signal(SIGTERM, onSignal);

    SoftwareRenderer softwareRenderer;
    Director* director = Director::getInstance();
    director->setFrameSize(Size(1080, 1920));
    director->setRenderer(options.renderer ? options.renderer : &softwareRenderer);

    int code = 0;
    if (!app.applicationDidFinishLaunching()) {
        std::fprintf(stderr, "tarnwick: the game could not start\n");
        code = 1;
    } else {
        // Whole frames that cover the requested game time.
        const uint64_t frameLimit =
            options.quitAfter
                ? static_cast<uint64_t>(std::ceil(*options.quitAfter / kFrameTime - 1e-9))
                : UINT64_MAX;
        // For example, 0.51 s is 30.6 frames, so 31 run; the small subtraction keeps a quotient a
        // hair over a whole number from adding a frame.
        uint64_t frames = 0;
        while (frames < frameLimit && !director->isEnding() && !g_stopRequested) {
            // Only frames that step the game move a clock that follows game time.
            const bool stepping = director->isAnimating();
            director->mainLoop(static_cast<float>(kFrameTime));
            if (stepping) Clock::gameTimePassed(kFrameTime);
            ++frames;
            if (options.afterFrame && options.afterFrame()) break;
        }
        if (options.screenshot && !director->captureNow(*options.screenshot)) {
            std::fprintf(stderr, "tarnwick: could not write the screenshot %s\n",
                         options.screenshot->c_str());
            code = 1;
        }
    }

    // softwareRenderer dies with this function, so the director must not keep its address.
    director->setRenderer(nullptr);
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    return code;
}

}  // namespace engine
