// Graphics benchmarks: one frame (update + draw submission) of a scene of 500 sprites and 50
// labels, headless and through OpenGL, and the frame rate of the gallery in a window.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/GalleryScene.h"
#include "engine/actions/Actions.h"
#include "engine/app/PreservedSwaps.h"
#include "engine/render/FrameRecorder.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/text/Label.h"

using namespace engine;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

void buildBusyScene(Director* d) {
    auto scene = Scene::create();
    Image img(64, 64);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = 200;
        img.rgba[i + 1] = 120;
        img.rgba[i + 2] = 60;
        img.rgba[i + 3] = 255;
    }
    auto texture = Texture::create(img);
    for (int i = 0; i < 500; ++i) {
        auto s = Sprite::createWithTexture(texture);
        s->setPosition(static_cast<float>(40 + (i % 20) * 50),
                       static_cast<float>(40 + (i / 20) * 70));
        s->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
        scene->addChild(s);
    }
    for (int i = 0; i < 50; ++i) {
        auto l = Label::createWithTTF("Score " + std::to_string(i * 1000), kFont, 40);
        if (!l) continue;
        l->enableOutline(Color4B(40, 14, 4, 255), 3);
        l->setPosition(static_cast<float>(100 + (i % 5) * 200),
                       static_cast<float>(100 + (i / 5) * 170));
        scene->addChild(l);
    }
    d->runWithScene(scene);
}

void BM_HeadlessFrame500Sprites50Labels(benchmark::State& state) {
    Director::destroyInstance();
    Director* d = Director::getInstance();
    SoftwareRenderer renderer;
    d->setRenderer(&renderer);
    buildBusyScene(d);
    d->mainLoop(1.0f / 60);  // labels render their text once
    for (auto _ : state) d->mainLoop(1.0f / 60);
    state.counters["quads"] = static_cast<double>(renderer.getFrameQuadCount());
    Director::destroyInstance();
}
BENCHMARK(BM_HeadlessFrame500Sprites50Labels)->Unit(benchmark::kMicrosecond);

// A hidden GL window of the desktop's default size; skipped where no GL can be had.
struct GLWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GLRenderer> renderer;
    std::string error;

    GLWindow() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        // The window the game opens: EGL where it keeps the picture between swaps.
        PreservedSwaps::preferEgl();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        // Shown, as the game's is: a hidden window skips the work of presenting.
        window = SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_OPENGL);
        if (window) context = SDL_GL_CreateContext(window);
        if (!context) {
            error = SDL_GetError();
            return;
        }
        SDL_GL_SetSwapInterval(0);
        renderer = GLRenderer::create(error);
        if (renderer) renderer->setWindowKeepsPicture(PreservedSwaps::request());
    }
    ~GLWindow() {
        renderer.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
};

GLWindow& glWindow() {
    static GLWindow w;
    return w;
}

void BM_DesktopFrame500Sprites50Labels(benchmark::State& state) {
    GLWindow& w = glWindow();
    if (!w.renderer) {
        state.SkipWithError(("no GL: " + w.error).c_str());
        return;
    }
    Director::destroyInstance();
    Director* d = Director::getInstance();
    d->setFrameSize(Size(540, 960));
    d->setRenderer(w.renderer.get());
    buildBusyScene(d);
    d->mainLoop(1.0f / 60);
    for (auto _ : state) {
        d->mainLoop(1.0f / 60);
        SDL_GL_SwapWindow(w.window);
    }
    Director::destroyInstance();
}
BENCHMARK(BM_DesktopFrame500Sprites50Labels)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Frames per second of the gallery drawn into the window, swaps included.
void BM_DesktopGalleryFramesPerSecond(benchmark::State& state) {
    GLWindow& w = glWindow();
    if (!w.renderer) {
        state.SkipWithError(("no GL: " + w.error).c_str());
        return;
    }
    Director::destroyInstance();
    Director* d = Director::getInstance();
    d->setFrameSize(Size(540, 960));
    d->setRenderer(w.renderer.get());
    d->runWithScene(GalleryScene::create());
    d->mainLoop(1.0f / 60);
    int frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        d->mainLoop(1.0f / 60);
        SDL_GL_SwapWindow(w.window);
        ++frames;
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = frames / seconds;
    Director::destroyInstance();
}
BENCHMARK(BM_DesktopGalleryFramesPerSecond)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

// A score counting up one step a frame: the label's text changes on every frame it is drawn.
void buildCountUpScene(Director* d) {
    auto scene = Scene::create();
    auto l = Label::createWithTTF("0", kFont, 60);
    if (l) {
        l->enableOutline(Color4B(81, 23, 0, 255), 6);
        l->setPosition(270, 480);
        scene->addChild(l);
    }
    d->runWithScene(scene);
}

void countUpFrames(benchmark::State& state, Director* d, SDL_Window* window) {
    auto* label = static_cast<Label*>(d->getRunningScene()->getChildren().front().get());
    int score = 0;
    for (auto _ : state) {
        score += 37;
        label->setString(std::to_string(score));
        d->mainLoop(1.0f / 60);
        if (window) SDL_GL_SwapWindow(window);
    }
}

void BM_HeadlessScoreCountUpFrame(benchmark::State& state) {
    Director::destroyInstance();
    Director* d = Director::getInstance();
    SoftwareRenderer renderer;
    d->setRenderer(&renderer);
    buildCountUpScene(d);
    d->mainLoop(1.0f / 60);
    countUpFrames(state, d, nullptr);
    Director::destroyInstance();
}
BENCHMARK(BM_HeadlessScoreCountUpFrame)->Unit(benchmark::kMicrosecond);

void BM_DesktopScoreCountUpFrame(benchmark::State& state) {
    GLWindow& w = glWindow();
    if (!w.renderer) {
        state.SkipWithError(("no GL: " + w.error).c_str());
        return;
    }
    Director::destroyInstance();
    Director* d = Director::getInstance();
    d->setFrameSize(Size(540, 960));
    d->setRenderer(w.renderer.get());
    buildCountUpScene(d);
    d->mainLoop(1.0f / 60);
    countUpFrames(state, d, w.window);
    Director::destroyInstance();
}
BENCHMARK(BM_DesktopScoreCountUpFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The busy scene standing still, through the recorder the desktop loop draws with: frames
// that would repaint the same picture cost a scene walk and no GL (Arg 1), against every
// frame drawn and swapped (Arg 0).
void BM_DesktopStillSceneFrame(benchmark::State& state) {
    GLWindow& w = glWindow();
    if (!w.renderer) {
        state.SkipWithError(("no GL: " + w.error).c_str());
        return;
    }
    const bool recording = state.range(0) != 0;
    FrameRecorder recorder(*w.renderer);
    Director::destroyInstance();
    Director* d = Director::getInstance();
    d->setFrameSize(Size(540, 960));
    d->setRenderer(recording ? static_cast<Renderer*>(&recorder) : w.renderer.get());
    buildBusyScene(d);
    for (const auto& child : d->getRunningScene()->getChildren()) child->stopAllActions();
    d->mainLoop(1.0f / 60);
    for (auto _ : state) {
        const uint64_t drawn = recorder.getFramesDrawn();
        d->mainLoop(1.0f / 60);
        if (!recording || recorder.getFramesDrawn() != drawn) SDL_GL_SwapWindow(w.window);
    }
    Director::destroyInstance();
}
BENCHMARK(BM_DesktopStillSceneFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

namespace {

Image filledImage(int w, int h, uint8_t alpha) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.pixel(x, y);
            p[0] = static_cast<uint8_t>(x * 7);
            p[1] = static_cast<uint8_t>(y * 3);
            p[2] = static_cast<uint8_t>((x ^ y) & 0xff);
            p[3] = alpha;
        }
    }
    return img;
}

// A play screen's layers at full design size: an opaque backdrop over the whole screen, a
// second opaque picture over most of it (the playfield), a page hidden under the backdrop, and
// 120 half-transparent stones from a 2048-pixel sheet, all drawn into a half-size window.
void buildLayeredScene(Director* d) {
    auto scene = Scene::create();
    auto hidden = Sprite::createWithTexture(Texture::create(filledImage(1080, 1920, 255)));
    hidden->setPosition(540, 960);
    scene->addChild(hidden);
    auto backdrop = Sprite::createWithTexture(Texture::create(filledImage(1080, 1920, 255)));
    backdrop->setPosition(540, 960);
    scene->addChild(backdrop);
    auto field = Sprite::createWithTexture(Texture::create(filledImage(1040, 1500, 255)));
    field->setPosition(540, 900);
    scene->addChild(field);
    auto sheet = Texture::create(filledImage(2048, 2048, 180));
    for (int i = 0; i < 120; ++i) {
        auto s = Sprite::createWithTexture(sheet);
        s->setScale(0.06f);
        s->setPosition(static_cast<float>(90 + (i % 10) * 100),
                       static_cast<float>(200 + (i / 10) * 120));
        scene->addChild(s);
    }
    d->runWithScene(scene);
}

// Every frame drawn whole (Arg 0: the recorder is told the window lost its picture), or one
// stone moving a little each frame with the rest at rest (Arg 1), so a frame redraws only the
// stone's old and new place over the picture the target keeps; `afterFrame` presents it.
void layeredFrames(benchmark::State& state, Renderer& target,
                   const std::function<void()>& afterFrame) {
    const bool parts = state.range(0) != 0;
    FrameRecorder recorder(target);
    Director::destroyInstance();
    Director* d = Director::getInstance();
    d->setFrameSize(Size(540, 960));
    d->setRenderer(&recorder);
    buildLayeredScene(d);
    Node* stone = d->getRunningScene()->getChildren().back().get();
    d->mainLoop(1.0f / 60);
    int step = 0;
    for (auto _ : state) {
        if (parts) {
            // Back and forth, so it stays where it started.
            const float d = step % 2 ? -3.0f : 3.0f;
            stone->setPosition(stone->getPosition() + Vec2(d, d));
            ++step;
        } else {
            recorder.invalidate();
        }
        d->mainLoop(1.0f / 60);
        if (afterFrame) afterFrame();
    }
    state.counters["pixels"] = [&] {
        double sum = 0;
        for (const PixelBox& b : recorder.getLastFrameParts()) sum += static_cast<double>(b.area());
        return sum;
    }();
    Director::destroyInstance();
}

void BM_DesktopLayeredFrame(benchmark::State& state) {
    GLWindow& w = glWindow();
    if (!w.renderer) {
        state.SkipWithError(("no GL: " + w.error).c_str());
        return;
    }
    layeredFrames(state, *w.renderer, [&w] {
        w.renderer->gl().finish();
        SDL_GL_SwapWindow(w.window);
    });
}
BENCHMARK(BM_DesktopLayeredFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The same frames painted by the window's software renderer (what the desktop draws with
// where OpenGL could only draw in software), without the window: whole (Arg 0) or with one
// stone moving (Arg 1).
void BM_SoftwareWindowLayeredFrame(benchmark::State& state) {
    SoftwareRenderer renderer(SoftwareRenderer::Paints::EveryFrame);
    layeredFrames(state, renderer, nullptr);
}
BENCHMARK(BM_SoftwareWindowLayeredFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
