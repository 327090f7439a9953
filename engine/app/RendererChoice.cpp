/*
 * Settles which renderer to use in three independent steps. parse turns a setting's text into a
 * request, gather collects the facts of the running process, and decide weighs the request against
 * those facts. decide reads nothing but its arguments, so the same input gives the same answer.
 * gather asks SDL for its current video driver, so it tells something only once SDL video is up:
 * with no driver the name stays empty and the X server is not probed.
 */
#include "engine/app/RendererChoice.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace engine {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// As Mesa reads its boolean settings.
bool isTrue(const std::string& value) {
    const std::string v = lower(value);
    return v == "1" || v == "true" || v == "yes" || v == "y";
}

// An unset variable and an empty one both come back as "", so callers cannot tell them apart.
std::string env(const char* name) {
    const char* v = SDL_getenv(name);
    return v ? v : "";
}

// Xlib's names, declared here so the game needs no X headers of its own.
using XOpenDisplayFn = void* (*)(const char*);
using XCloseDisplayFn = int (*)(void*);
using XQueryExtensionFn = int (*)(void*, const char*, int*, int*, int*);

// Answers true whenever the question cannot be put: no library, a missing function or no display.
// Only a server that was reached and lists none of the three extensions gives false.
bool serverRendersDirectly() {
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return true;
    auto open = reinterpret_cast<XOpenDisplayFn>(SDL_LoadFunction(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<XCloseDisplayFn>(SDL_LoadFunction(x11, "XCloseDisplay"));
    auto query = reinterpret_cast<XQueryExtensionFn>(SDL_LoadFunction(x11, "XQueryExtension"));
    bool direct = true;
    if (open && close && query) {
        if (void* display = open(nullptr)) {
            direct = false;
            int opcode = 0, event = 0, error = 0;
            for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
                if (query(display, name, &opcode, &event, &error)) direct = true;
            }
            close(display);
        }
    }
    // Must come after close, since the three function pointers point into this library.
    SDL_UnloadObject(x11);
    return direct;
}

}  // namespace

std::optional<WindowRenderer> RendererChoice::parse(std::string_view name) {
    const std::string n = lower(name);
    if (n == "auto") return WindowRenderer::Auto;
    if (n == "opengl" || n == "gl") return WindowRenderer::OpenGL;
    if (n == "software") return WindowRenderer::Software;
    return std::nullopt;
}

// The order is the priority: an explicit request beats every fact, then come the Mesa settings,
// then the X server. With Auto and galliumDriver "LLVMpipe", the lowered name matches "llvmpipe"
// and the answer is Software, whatever directRendering says.
RendererChoice::Decision RendererChoice::decide(WindowRenderer asked, const Facts& facts) {
    if (asked == WindowRenderer::OpenGL) return {WindowRenderer::OpenGL, "asked for OpenGL"};
    if (asked == WindowRenderer::Software) return {WindowRenderer::Software, "asked for software"};
    if (isTrue(facts.alwaysSoftware)) {
        return {WindowRenderer::Software, "OpenGL is set to draw in software"};
    }
    const std::string gallium = lower(facts.galliumDriver);
    for (const char* name : {"llvmpipe", "softpipe", "swr"}) {
        if (gallium == name) {
            return {WindowRenderer::Software, "OpenGL is set to draw in software"};
        }
    }
    if (facts.videoDriver == "x11" && !facts.directRendering) {
        return {WindowRenderer::Software, "the X server offers no direct rendering"};
    }
    return {WindowRenderer::OpenGL, "OpenGL"};
}

RendererChoice::Facts RendererChoice::gather() {
    Facts f;
    const char* driver = SDL_GetCurrentVideoDriver();
    f.videoDriver = driver ? driver : "";
    f.alwaysSoftware = env("LIBGL_ALWAYS_SOFTWARE");
    f.galliumDriver = env("GALLIUM_DRIVER");
    if (f.videoDriver == "x11") f.directRendering = serverRendersDirectly();
    return f;
}

}  // namespace engine
