#pragma once
// DesktopLoop: runs the game in an SDL2 window, drawn with OpenGL ES 2 or, where OpenGL could
// only draw in software, with the game's own software renderer (RendererChoice).
//
// The window is portrait and resizable; the frame is its drawable size in pixels (high-DPI
// aware), and the director's design resolution keeps the full height visible whatever the
// shape. The mouse is touch 0, the keyboard gives the game's keys (Escape is also Back), game
// controllers give the same keys (GamepadMapping), and minimising or hiding the window sends the
// app to the background (restoring or showing it brings it back). Frames come at 60 per second with
// the real elapsed time (at most 0.1 s a frame, so a stall does not jump the game ahead); vsync
// paces them when the driver honours it, a sleep otherwise. Each frame that steps the game is
// reported to the wall clock (Clock::gameTimePassed).

#include <functional>
#include <optional>
#include <string>

#include "engine/app/RendererChoice.h"
#include "engine/events/KeyCode.h"
#include "engine/events/Touch.h"
#include "engine/math/Vec2.h"

namespace engine {

class Application;

struct DesktopRunOptions {
    // Game seconds to run; none runs until the window closes or the game ends itself.
    std::optional<double> quitAfter;
    // A PNG of the scene written on exit, before the window goes.
    std::optional<std::string> screenshot;
    // Steps game time by a fixed 1/60 s a frame whatever the wall clock says, so a scripted
    // run goes exactly as it does headless.
    bool fixedStep = false;
    // Called after every frame; true ends the run.
    std::function<bool()> afterFrame;
    // Hear each touch (in frame pixels) and key the window is about to hand the director, so a
    // run can be recorded; false keeps it from the game (a replay plays its own). Unset: every
    // input goes through.
    std::function<bool(TouchPhase phase, int id, Vec2 framePoint)> onTouch;
    std::function<bool(KeyCode key, bool pressed)> onKey;
    int width = 540;
    int height = 960;
    std::string title = "My Game";
    // The whole screen (F11 switches at any time).
    bool fullscreen = false;
    // The drawing surface asked for: bits of red, green, blue, alpha, depth and stencil.
    struct Surface {
        int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
    } surface;
    // Which renderer draws; Auto also listens to TARNWICK_RENDERER ("opengl", "software").
    WindowRenderer renderer = WindowRenderer::Auto;
    // Keep the window's size and place in the preference store under these keys' prefix and
    // open the next run there (when it still fits a display); empty: never.
    std::string rememberUnder = "window";
};

class DesktopLoop {
public:
    // Returns the process exit code: 0, or 1 when there is no window, OpenGL was asked for and
    // is not usable, or the application refused to start (a message on stderr says which).
    // OpenGL that fails when it was not asked for gives way to the software renderer.
    static int run(Application& app, const DesktopRunOptions& options);
};

}  // namespace engine
