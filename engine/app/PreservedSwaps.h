#pragma once
// PreservedSwaps: asks the platform to keep the window's picture from one buffer swap to the
// next, so the GL renderer can draw only what changed straight into the window.
//
// Only EGL makes that promise (EGL_SWAP_BEHAVIOR = EGL_BUFFER_PRESERVED, which a driver may
// refuse); GLX leaves the back buffer undefined after a swap. So on X11 the desktop prefers
// EGL (unless SDL_VIDEO_X11_FORCE_EGL is set otherwise in the environment), and falls back
// to GLX when EGL cannot open the window. Where the promise is not made, the renderer keeps
// its picture in a canvas of its own instead, at the cost of a copy per frame.

#include <SDL.h>

namespace engine {

class PreservedSwaps {
public:
    // Before the first GL window: EGL where SDL can choose it.
    static void preferEgl();
    // EGL could not open a window or context: back to SDL's own choice, for a second try
    // once SDL's video has started again. False when there was nothing to undo.
    static bool dropEgl();
    // With the window's context current: whether its swaps now keep the picture.
    static bool request();
};

}  // namespace engine
