#include "engine/app/DesktopLoop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/app/Application.h"
#include "engine/app/GamepadInput.h"
#include "engine/app/PreservedSwaps.h"
#include "engine/app/RendererChoice.h"
#include "engine/app/WindowSurface.h"
#include "engine/base/Clock.h"
#include "engine/events/KeyCode.h"
#include "engine/render/FrameRecorder.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/storage/PreferenceStore.h"

namespace engine {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double kLongestFrame = 0.1;
// Frames this much shorter than the interval, this many in a row, mean vsync is not pacing us
// (some drivers accept a swap interval and ignore it).
constexpr double kUnpacedFraction = 0.5;
constexpr int kUnpacedFramesToNotice = 10;

KeyCode translateKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>('0' + (key - SDLK_0));
    switch (key) {
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_MENU:
            return KeyCode::Menu;
        default:
            return KeyCode::Unknown;
    }
}

// For start-up measurements (TARNWICK_REPORT_FIRST_FRAME=1): the wall clock once the first
// picture has gone to the window.
void reportFirstFrame() {
    const char* report = std::getenv("TARNWICK_REPORT_FIRST_FRAME");
    if (!report || !*report || std::string(report) == "0") return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "tarnwick: first frame drawn at %lld.%09ld\n",
                 static_cast<long long>(now.tv_sec), now.tv_nsec);
}

// Everything SDL gave us, handed back in reverse order whatever way the run ends.
struct Session {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GLRenderer> renderer;
    // Instead of GL: the picture painted in memory, and the window's surface it shows on.
    std::unique_ptr<SoftwareRenderer> software;
    std::optional<WindowSurface> surface;
    std::unique_ptr<FrameRecorder> recorder;

    ~Session() {
        if (Director* d = Director::current();
            d && recorder && d->getRenderer() == recorder.get()) {
            d->setRenderer(nullptr);
        }
        recorder.reset();
        // The renderer deletes its GL objects, so the context must still be there.
        renderer.reset();
        software.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // Only what run() started: the audio device has its own share of SDL.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

// The drawable size in pixels, and how many of them one window unit (mouse coordinates) is.
struct Metrics {
    int pixelsWide = 0, pixelsHigh = 0;
    float scaleX = 1, scaleY = 1;

    static Metrics of(SDL_Window* window) {
        Metrics m;
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) {
            SDL_GL_GetDrawableSize(window, &m.pixelsWide, &m.pixelsHigh);
        } else {
            SDL_GetWindowSizeInPixels(window, &m.pixelsWide, &m.pixelsHigh);
        }
        if (w > 0 && h > 0) {
            m.scaleX = static_cast<float>(m.pixelsWide) / static_cast<float>(w);
            m.scaleY = static_cast<float>(m.pixelsHigh) / static_cast<float>(h);
        }
        return m;
    }
    Vec2 toFrame(int x, int y) const {
        return Vec2(static_cast<float>(x) * scaleX, static_cast<float>(y) * scaleY);
    }
};

// Where the window opens: where the last run left it, when that still fits a display, else
// centred at the asked size.
struct WindowPlace {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = 540, height = 960;

    static WindowPlace remembered(const DesktopRunOptions& options) {
        WindowPlace p;
        p.width = options.width > 0 ? options.width : 540;
        p.height = options.height > 0 ? options.height : 960;
        if (options.rememberUnder.empty()) return p;
        auto* prefs = PreferenceStore::getInstance();
        const std::string k = options.rememberUnder;
        const int w = prefs->getIntegerForKey(k + "_width", 0);
        const int h = prefs->getIntegerForKey(k + "_height", 0);
        const int x = prefs->getIntegerForKey(k + "_x", INT32_MIN);
        const int y = prefs->getIntegerForKey(k + "_y", INT32_MIN);
        if (w < kSmallestSide || h < kSmallestSide) return p;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect d;
            if (SDL_GetDisplayUsableBounds(i, &d) != 0) continue;
            // The whole window on one display, with its title bar reachable.
            if (w <= d.w && h <= d.h && x >= d.x && y >= d.y && x + w <= d.x + d.w &&
                y + h <= d.y + d.h) {
                p.x = x;
                p.y = y;
                p.width = w;
                p.height = h;
                return p;
            }
        }
        // The place is off every display now (a monitor unplugged): only the size stays.
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect d;
            if (SDL_GetDisplayUsableBounds(i, &d) == 0 && w <= d.w && h <= d.h) {
                p.width = w;
                p.height = h;
                break;
            }
        }
        return p;
    }

    static void remember(const DesktopRunOptions& options, SDL_Window* window) {
        if (options.rememberUnder.empty() || !window) return;
        // The whole screen and a minimised window say nothing of the window the player keeps.
        if (SDL_GetWindowFlags(window) &
            (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) {
            return;
        }
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowSize(window, &w, &h);
        if (w < kSmallestSide || h < kSmallestSide) return;
        auto* prefs = PreferenceStore::getInstance();
        const std::string k = options.rememberUnder;
        prefs->setIntegerForKey(k + "_x", x);
        prefs->setIntegerForKey(k + "_y", y);
        prefs->setIntegerForKey(k + "_width", w);
        prefs->setIntegerForKey(k + "_height", h);
        prefs->flush();
    }

    static constexpr int kSmallestSide = 120;
};

// Turns SDL's events into the director's input and the app's background calls.
class EventPump {
public:
    EventPump(Application& app, Director& director, SDL_Window* window,
              const DesktopRunOptions& options)
        : app_(app),
          director_(director),
          window_(window),
          options_(options),
          metrics_(Metrics::of(window)) {
        director_.setFrameSize(frameSize());
    }

    // False once the player has asked to quit.
    bool pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (!handle(e)) return false;
        }
        // Held directions repeat by the wall clock, like a held key, whatever pace the frames
        // keep.
        const auto now = SteadyClock::now();
        pads_.advance(
            std::min(std::chrono::duration<double>(now - lastPump_).count(), kLongestFrame));
        lastPump_ = now;
        return true;
    }
    bool isMinimized() const { return minimized_; }
    // Called when the window's picture may be gone or stretched (shown again, resized,
    // uncovered): the next frame must be drawn even if nothing in the scene changed.
    void onPictureLost(std::function<void()> fn) { pictureLost_ = std::move(fn); }

private:
    void pictureLost() {
        if (pictureLost_) pictureLost_();
    }

    Size frameSize() const {
        return Size(static_cast<float>(metrics_.pixelsWide),
                    static_cast<float>(metrics_.pixelsHigh));
    }

    bool handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                return handleWindow(e.window);
            case SDL_APP_WILLENTERBACKGROUND:
                toBackground();
                break;
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                toForeground();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                    mouseDown_ = true;
                    last_ = metrics_.toFrame(e.button.x, e.button.y);
                    touch(TouchPhase::Began, last_);
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_) {
                    last_ = metrics_.toFrame(e.motion.x, e.motion.y);
                    touch(TouchPhase::Moved, last_);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    last_ = metrics_.toFrame(e.button.x, e.button.y);
                    touch(TouchPhase::Ended, last_);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // A held key is one press: menus must not flicker through on auto-repeat.
                if (!e.key.repeat) handleKey(e.key.keysym.sym, e.type == SDL_KEYDOWN);
                break;
            default:
                pads_.handle(e);
                break;
        }
        return true;
    }

    bool handleWindow(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_CLOSE:
                return false;
            case SDL_WINDOWEVENT_EXPOSED:
                pictureLost();
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: {
                pictureLost();
                Metrics m = Metrics::of(window_);
                if (m.pixelsWide != metrics_.pixelsWide || m.pixelsHigh != metrics_.pixelsHigh ||
                    m.scaleX != metrics_.scaleX || m.scaleY != metrics_.scaleY) {
                    metrics_ = m;
                    director_.setFrameSize(frameSize());
                }
                break;
            }
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                cancelTouch();
                minimized_ = true;
                toBackground();
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                pictureLost();
                minimized_ = false;
                toForeground();
                break;
            case SDL_WINDOWEVENT_LEAVE:
                cancelTouch();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                cancelTouch();
                pads_.releaseAll();
                break;
            default:
                break;
        }
        return true;
    }

    void handleKey(SDL_Keycode sym, bool pressed) {
        if (sym == SDLK_F11) {
            if (pressed) toggleFullscreen();
            return;
        }
        KeyCode key = translateKey(sym);
        if (key == KeyCode::Unknown) return;
        deliverKey(key, pressed);
        // Escape stands in for the phone's back key.
        if (key == KeyCode::Escape) deliverKey(KeyCode::Back, pressed);
    }

    // The mouse is touch 0.
    void touch(TouchPhase phase, Vec2 framePoint) {
        if (!options_.onTouch || options_.onTouch(phase, 0, framePoint)) {
            director_.handleTouch(phase, 0, framePoint);
        }
    }
    void deliverKey(KeyCode key, bool pressed) {
        if (!options_.onKey || options_.onKey(key, pressed)) director_.handleKey(key, pressed);
    }

    void toggleFullscreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            std::fprintf(stderr, "tarnwick: the window cannot change to %s: %s\n",
                         full ? "a window" : "the whole screen", SDL_GetError());
        }
    }

    void cancelTouch() {
        if (!mouseDown_) return;
        mouseDown_ = false;
        touch(TouchPhase::Cancelled, last_);
    }

    // Both window and app events may announce the same change: the app hears it once.
    void toBackground() {
        if (background_) return;
        background_ = true;
        app_.applicationDidEnterBackground();
    }
    void toForeground() {
        if (!background_) return;
        background_ = false;
        app_.applicationWillEnterForeground();
    }

    Application& app_;
    Director& director_;
    SDL_Window* window_;
    const DesktopRunOptions& options_;
    Metrics metrics_;
    bool mouseDown_ = false;
    Vec2 last_;
    bool background_ = false;
    bool minimized_ = false;
    std::function<void()> pictureLost_;
    SteadyClock::time_point lastPump_ = SteadyClock::now();
    // Last: it hands its keys to deliverKey, which needs the members above.
    GamepadInput pads_{[this](KeyCode key, bool pressed) { deliverKey(key, pressed); }};
};

}  // namespace

int DesktopLoop::run(Application& app, const DesktopRunOptions& options) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "tarnwick: no video system for a window: %s\n", SDL_GetError());
        return 1;
    }
    Session session;

    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    auto glAttributes = [&options] {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, options.surface.red);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, options.surface.green);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, options.surface.blue);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, options.surface.alpha);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.surface.depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, options.surface.stencil);
    };
    glAttributes();

    const WindowPlace place = WindowPlace::remembered(options);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int width = place.width, height = place.height;

    WindowRenderer asked = options.renderer;
    if (asked == WindowRenderer::Auto) {
        if (const char* name = std::getenv("TARNWICK_RENDERER"); name && *name) {
            if (auto r = RendererChoice::parse(name)) {
                asked = *r;
            } else {
                std::fprintf(stderr,
                             "tarnwick: TARNWICK_RENDERER=%s is not auto, opengl or software; "
                             "choosing as for auto\n",
                             name);
            }
        }
    }
    const RendererChoice::Decision choice = RendererChoice::decide(
        asked, asked == WindowRenderer::Auto ? RendererChoice::gather() : RendererChoice::Facts{});

    // The software renderer's window: no GL at all, so no GL driver is ever loaded.
    auto openSoftware = [&]() -> bool {
        // SDL would otherwise open a GL context to see whether to show the surface through a
        // GL texture, loading the very driver this renderer is here to avoid.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        session.window =
            SDL_CreateWindow(options.title.c_str(), place.x, place.y, width, height, flags);
        if (!session.window) {
            std::fprintf(stderr, "tarnwick: could not open a %d x %d window: %s\n", width, height,
                         SDL_GetError());
            return false;
        }
        session.software = std::make_unique<SoftwareRenderer>(SoftwareRenderer::Paints::EveryFrame);
        session.surface.emplace(session.window);
        return true;
    };
    auto openGl = [&]() -> bool {
        // EGL can keep the window's picture between swaps, so only what changed is drawn.
        PreservedSwaps::preferEgl();
        auto open = [&]() -> bool {
            const Uint32 glFlags = flags | SDL_WINDOW_OPENGL;
            session.window =
                SDL_CreateWindow(options.title.c_str(), place.x, place.y, width, height, glFlags);
            if (!session.window && options.surface.depth + options.surface.stencil > 0) {
                // Some drivers offer no such buffers; the 2D game draws without them.
                SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
                SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
                session.window = SDL_CreateWindow(options.title.c_str(), place.x, place.y, width,
                                                  height, glFlags);
            }
            if (!session.window) {
                std::fprintf(stderr, "tarnwick: could not open a %d x %d window: %s\n", width,
                             height, SDL_GetError());
                return false;
            }
            session.context = SDL_GL_CreateContext(session.window);
            if (!session.context) {
                std::fprintf(stderr, "tarnwick: could not create an OpenGL ES 2 context: %s\n",
                             SDL_GetError());
                SDL_DestroyWindow(session.window);
                session.window = nullptr;
                return false;
            }
            return true;
        };
        if (!open()) {
            if (!PreservedSwaps::dropEgl()) return false;
            std::fprintf(stderr, "tarnwick: trying again without EGL\n");
            // SDL keeps EGL's entry points once it chose them: its video starts again on the
            // same driver, and with it the GL settings. A server that resets when its last
            // client goes (Xvfb) may refuse the first tries.
            const std::string driver =
                SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
            SDL_VideoQuit();
            bool restarted = false;
            for (int attempt = 0; attempt < 40 && !restarted; ++attempt) {
                restarted = SDL_VideoInit(driver.empty() ? nullptr : driver.c_str()) == 0;
                if (!restarted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (!restarted) {
                std::fprintf(stderr, "tarnwick: no video system for a window: %s\n",
                             SDL_GetError());
                return false;
            }
            glAttributes();
            if (!open()) return false;
        }
        std::string error;
        session.renderer = GLRenderer::create(error);
        if (!session.renderer) {
            std::fprintf(stderr, "tarnwick: OpenGL is not usable: %s\n", error.c_str());
            SDL_GL_DeleteContext(session.context);
            session.context = nullptr;
            SDL_DestroyWindow(session.window);
            session.window = nullptr;
            return false;
        }
        return true;
    };

    bool vsync = false;
    if (choice.renderer == WindowRenderer::Software) {
        std::fprintf(stderr, "tarnwick: drawing in software: %s\n", choice.why.c_str());
        if (!openSoftware()) return 1;
    } else if (openGl()) {
        vsync = SDL_GL_SetSwapInterval(1) == 0;
        session.renderer->setWindowKeepsPicture(PreservedSwaps::request());
    } else {
        // Asked for, OpenGL must be there; otherwise the game still has a way to draw.
        if (asked == WindowRenderer::OpenGL) return 1;
        std::fprintf(stderr, "tarnwick: drawing in software instead\n");
        if (!openSoftware()) return 1;
    }
    Renderer& target = session.software ? static_cast<Renderer&>(*session.software)
                                        : static_cast<Renderer&>(*session.renderer);

    Director* director = Director::getInstance();
    // Slow motion then changes the picture only a pixel at a time, and what rests stays sharp.
    director->setSnapToPixels(true);
    EventPump events(app, *director, session.window, options);
    // Frames that would paint the picture already shown are left out: a still menu costs a
    // scene walk, not a software-rasterised frame and a swap.
    session.recorder = std::make_unique<FrameRecorder>(target);
    const char* whole = std::getenv("TARNWICK_DRAW_WHOLE");
    session.recorder->setDrawWhole(whole && *whole && std::string(whole) != "0");
    director->setRenderer(session.recorder.get());
    events.onPictureLost([&session] { session.recorder->invalidate(); });
    if (!app.applicationDidFinishLaunching()) {
        std::fprintf(stderr, "tarnwick: the game could not start\n");
        return 1;
    }

    double gameTime = 0;
    int unpacedFrames = 0;
    bool firstShown = false;
    auto last = SteadyClock::now();
    while (events.pump()) {
        if (options.quitAfter && gameTime >= *options.quitAfter - 1e-9) break;
        const auto frameStart = SteadyClock::now();
        double dt = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        dt = options.fixedStep ? 1.0 / 60.0 : std::clamp(dt, 0.0, kLongestFrame);
        // Only frames that step the game move a clock that follows game time.
        const bool stepping = director->isAnimating();
        const uint64_t drawnBefore = session.recorder->getFramesDrawn();
        director->mainLoop(static_cast<float>(dt));
        const bool drew = session.recorder->getFramesDrawn() != drawnBefore;
        if (stepping) Clock::gameTimePassed(dt);
        gameTime += dt;
        // A minimised window may never present; its frame is dropped instead.
        if (drew && !events.isMinimized()) {
            if (session.software) {
                session.surface->show(session.software->getPicture(),
                                      session.recorder->getLastFrameParts(), false);
            } else {
                SDL_GL_SwapWindow(session.window);
            }
            if (!firstShown) {
                firstShown = true;
                reportFirstFrame();
            }
        }
        if (director->isEnding()) break;
        if (options.afterFrame && options.afterFrame()) break;

        const double interval = director->getAnimationInterval();
        const double spent = std::chrono::duration<double>(SteadyClock::now() - frameStart).count();
        // Only a swap waits for the display, so only a drawn frame tells whether vsync paces.
        if (vsync && drew) {
            unpacedFrames = spent < interval * kUnpacedFraction ? unpacedFrames + 1 : 0;
            if (unpacedFrames >= kUnpacedFramesToNotice) vsync = false;
        }
        if (!vsync || !drew || events.isMinimized()) {
            std::this_thread::sleep_until(frameStart +
                                          std::chrono::duration_cast<SteadyClock::duration>(
                                              std::chrono::duration<double>(interval)));
        }
    }

    WindowPlace::remember(options, session.window);
    if (options.screenshot && !director->captureNow(*options.screenshot)) {
        std::fprintf(stderr, "tarnwick: no screenshot written to %s\n",
                     options.screenshot->c_str());
    }
    return 0;
}

}  // namespace engine
