// Engine benchmarks: the cost of one frame of the scene graph.

#include <benchmark/benchmark.h>

#include "engine/actions/Actions.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// 1,000 nodes, each running a move / scale / fade sequence forever; one frame is measured.
void BM_FrameStep1000AnimatedNodes(benchmark::State& state) {
    // The library may call this function several times while choosing an iteration count, so each
    // call starts with a new director.
    Director::destroyInstance();
    Director* d = Director::getInstance();
    NullRenderer renderer;
    d->setRenderer(&renderer);
    auto scene = Scene::create();
    d->runWithScene(scene);
    for (int i = 0; i < 1000; ++i) {
        auto n = Node::create();
        n->setContentSize(Size(100, 100));
        // Ten columns 100 apart and a hundred rows 19 apart: node 999 lands at (900, 1881).
        n->setPosition(static_cast<float>(i % 10) * 100, static_cast<float>(i / 10) * 19);
        scene->addChild(n);
        // The second half undoes the first, so nodes don't drift; one loop lasts 2.4 s, or 144
        // frames.
        n->runAction(RepeatForever::create(Sequence::create({
            MoveBy::create(0.5f, Vec2(40, 10)),
            ScaleTo::create(0.3f, 1.2f),
            FadeTo::create(0.4f, 80),
            MoveBy::create(0.5f, Vec2(-40, -10)),
            ScaleTo::create(0.3f, 1.0f),
            FadeTo::create(0.4f, 255),
        })));
    }
    for (auto _ : state) d->mainLoop(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * 1000);
    // Must run before the local renderer, whose address the director was given, leaves scope.
    Director::destroyInstance();
}
BENCHMARK(BM_FrameStep1000AnimatedNodes)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main(), so nothing linked with this may define another.
BENCHMARK_MAIN();
