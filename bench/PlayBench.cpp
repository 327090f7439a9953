// Play-screen benchmarks: one frame while the board settles (in the single mode and in battle,
// the busiest screen: particles, the clock bar and label redrawn every frame, the opponent's
// panel), and a scripted round of 200 moves played through real gestures, headless.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/ScriptedPlay.h"
#include "board/GameLayer.h"
#include "data/SoundManager.h"
#include "data/UserDataModel.h"
#include "engine/base/Random.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "online/UserManager.h"

using namespace engine;

namespace {

// Plain pictures under the names the board asks for, so the benchmark needs no content build.
void registerPictures() {
    auto add = [](const std::string& name, int w, int h) {
        Image img(w, h);
        for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
        SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(Texture::create(img)),
                                                        name);
    };
    char name[48];
    for (int k = 1; k <= 12; ++k) {
        for (const char* pattern : {"item%d.png", "item_lock%d.png", "stone_%d_shadow.png"}) {
            std::snprintf(name, sizeof name, pattern, k);
            add(name, 120, 120);
        }
    }
    add("bg_main.png", 1040, 1500);
    add("fireball_med.png", 30, 30);
}

struct PlayWorld {
    SoftwareRenderer renderer;
    RefPtr<GameLayer> layer;

    kGameMode mode = kGameModeSingle;

    explicit PlayWorld(kGameMode playMode = kGameModeSingle) : mode(playMode) {
        Director::destroyInstance();
        Director* d = Director::getInstance();
        d->setRenderer(&renderer);
        // The shipped particles and fonts, so the busy modes draw what they really draw.
        FileUtils::getInstance()->addSearchPath(TARNWICK_CONTENT_DIR, true);
        registerPictures();
        // A player past the tutorials: rounds start at once.
        UserDataModel* record = UserManager::getInstance()->getUserDataModel();
        record->setTutorial(1);
        record->setTimeAttackInfo(1);
        Random::shared().seed(2026);
        d->runWithScene(Scene::create());
        newRound();
    }
    ~PlayWorld() {
        layer.reset();
        Director::destroyInstance();
        SoundManager::clearManager();
        UserManager::clearManager();
    }
    void newRound() {
        Scene* scene = Director::getInstance()->getRunningScene();
        if (layer) layer->removeFromParent();
        layer = GameLayer::create(mode, nullptr);
        scene->addChild(layer);
    }
};

void BM_PlayScreenFrameWhileSettling(benchmark::State& state) {
    PlayWorld world(static_cast<kGameMode>(state.range(0)));
    Director* d = Director::getInstance();
    int64_t frames = 0;
    for (auto _ : state) {
        // One drop and every frame until the board is idle again: landing, gravity, groups.
        state.PauseTiming();
        if (world.layer->isRoundOver()) world.newRound();
        while (!world.layer->isIdle()) d->mainLoop(1.0f / 60);
        world.layer->moveDownStone();
        state.ResumeTiming();
        while (!world.layer->isIdle() && !world.layer->isRoundOver()) {
            d->mainLoop(1.0f / 60);
            ++frames;
        }
    }
    // Seconds per settling frame.
    state.counters["frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Target: well under 1 ms a frame headless, in every mode.
BENCHMARK(BM_PlayScreenFrameWhileSettling)
    ->Arg(kGameModeSingle)
    ->Arg(kGameModeBattle)
    ->Unit(benchmark::kMicrosecond);

void BM_ScriptedRoundOf200Moves(benchmark::State& state) {
    // Mostly drops, spread over the board by sideways moves and turns.
    std::string moves;
    const char* pattern = "L,D,R,R,D,T,D,L,L,L,D,R,R,R,R,D,T,L,D,D";
    for (int i = 0; i < 10; ++i) moves += std::string(i ? "," : "") + pattern;
    for (auto _ : state) {
        PlayWorld world;
        Director* d = Director::getInstance();
        Scene* scene = d->getRunningScene();
        int played = 0;
        // A filled board ends the round; the rest of the moves go to a new one.
        std::string left = moves;
        while (!left.empty()) {
            auto player = ScriptedPlay::create(world.layer.get(), left, false);
            scene->addChild(player);
            while (!player->isFinished()) d->mainLoop(1.0f / 60);
            const size_t done = player->movesStarted();
            played += static_cast<int>(done);
            player->removeFromParent();
            left = done * 2 >= left.size() ? std::string() : left.substr(done * 2);
            if (!left.empty()) world.newRound();
        }
        state.counters["moves"] = played;
    }
}
BENCHMARK(BM_ScriptedRoundOf200Moves)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
