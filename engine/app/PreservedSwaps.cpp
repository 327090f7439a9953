#include "engine/app/PreservedSwaps.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace engine {

namespace {

// EGL's names, declared here so the game needs no EGL headers or library of its own: SDL
// loaded the library and hands out its entry points.
using EglDisplay = void*;
using EglSurface = void*;
using EglContext = void*;
using EglInt = int32_t;
using EglBoolean = unsigned int;
constexpr EglInt kDraw = 0x3059;             // EGL_DRAW
constexpr EglInt kSwapBehavior = 0x3093;     // EGL_SWAP_BEHAVIOR
constexpr EglInt kBufferPreserved = 0x3094;  // EGL_BUFFER_PRESERVED

bool preferredEgl = false;

// Video drivers of SDL that draw through EGL whatever the hints say.
bool alwaysEgl(const char* driver) {
    for (const char* name : {"wayland", "kmsdrm", "offscreen", "android", "vivante", "RPI"}) {
        if (std::strcmp(driver, name) == 0) return true;
    }
    return false;
}

}  // namespace

void PreservedSwaps::preferEgl() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // Only where there is an EGL library to load: once SDL has tried EGL for a window, it
    // keeps to it until its video starts again.
    const char* library = SDL_getenv("SDL_VIDEO_EGL_DRIVER");
    void* egl = SDL_LoadObject(library && *library ? library : "libEGL.so.1");
    if (!egl) return;
    SDL_UnloadObject(egl);
    // The default priority: a value in the environment wins.
    preferredEgl = SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "1", SDL_HINT_DEFAULT) &&
                   SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE);
}

bool PreservedSwaps::dropEgl() {
    if (!preferredEgl) return false;
    preferredEgl = false;
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "0", SDL_HINT_OVERRIDE);
    return true;
}

bool PreservedSwaps::request() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    // On GLX, SDL would hand out a stub for any name: only ask where EGL is certain.
    const bool egl =
        alwaysEgl(driver) || (std::strcmp(driver, "x11") == 0 &&
                              SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE));
    if (!egl) return false;
    auto currentDisplay =
        reinterpret_cast<EglDisplay (*)()>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
    auto currentSurface =
        reinterpret_cast<EglSurface (*)(EglInt)>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
    auto currentContext =
        reinterpret_cast<EglContext (*)()>(SDL_GL_GetProcAddress("eglGetCurrentContext"));
    auto surfaceAttrib = reinterpret_cast<EglBoolean (*)(EglDisplay, EglSurface, EglInt, EglInt)>(
        SDL_GL_GetProcAddress("eglSurfaceAttrib"));
    auto querySurface = reinterpret_cast<EglBoolean (*)(EglDisplay, EglSurface, EglInt, EglInt*)>(
        SDL_GL_GetProcAddress("eglQuerySurface"));
    if (!currentDisplay || !currentSurface || !currentContext || !surfaceAttrib || !querySurface ||
        !currentContext()) {
        return false;
    }
    EglDisplay display = currentDisplay();
    EglSurface surface = currentSurface(kDraw);
    if (!display || !surface) return false;
    if (!surfaceAttrib(display, surface, kSwapBehavior, kBufferPreserved)) return false;
    // Believe what the surface says now, not that the call went through.
    EglInt behaviour = 0;
    return querySurface(display, surface, kSwapBehavior, &behaviour) &&
           behaviour == kBufferPreserved;
}

}  // namespace engine
